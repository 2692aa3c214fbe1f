/*
 * Folds case and compares text for ASCII letters only, splits text into lines through ScanLines,
 * and finds the parent folder in backslash-separated paths.
 */
#include "Resources/Text/TextHelpers.h"

#include "Resources/Text/LineScanner.h"

std::string ToLowerAscii(std::string_view Text)
{
    std::string Lower(Text);
    for (char& C : Lower)
    {
        C = LowerAscii(C);
    }
    return Lower;
}

std::string ToLowerCopy(std::string_view Text)
{
    return ToLowerAscii(Text);
}

bool EqualsIgnoreCaseAscii(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
    {
        return false;
    }
    for (size_t Index = 0; Index < A.size(); ++Index)
    {
        if (LowerAscii(A[Index]) != LowerAscii(B[Index]))
        {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> Lines;
    ScanLines(Text,
              [&Lines](const FScannedLine& Scanned)
              {
                  Lines.push_back(Scanned.Line);
                  // Returning true keeps ScanLines going to the end of the text.
                  return true;
              });
    return Lines;
}

std::string_view ParentFolderName(std::string_view Path)
{
    const size_t Last = Path.rfind('\\');
    // A path with no backslash, or with only one at the very start as in "\c.gaf", has no folder
    // name.
    if (Last == std::string_view::npos || Last == 0)
    {
        return {};
    }
    const size_t Before = Path.rfind('\\', Last - 1);
    // For "a\b\c.gaf", Last is 3 and Before is 1, so the name starts at 2 and is one byte long:
    // "b".
    const size_t Begin = (Before == std::string_view::npos) ? 0 : Before + 1;
    return Path.substr(Begin, Last - Begin);
}
