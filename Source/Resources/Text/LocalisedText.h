#pragma once

// English texts are the keys of the built-in Russian tables; TextLanguage
// picks which of the two every shown text takes.

#include <string>
#include <string_view>

// The Russian form, in Windows-1251, when the current language is Russian and
// the text is in a table; otherwise the given view itself. The Russian views
// stay valid until the program ends.
std::string_view Translate(std::string_view Text);

// "fr" under the second language, else "en": the tag of the archive's
// language-dependent text files.
std::string_view LanguageCode();

// The 64 Russian letters А..я of a UTF-8 text become their Windows-1251
// bytes; any other non-ASCII character becomes "?".
std::string Utf8ToCp1251(std::string_view Text);
