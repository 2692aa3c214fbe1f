#pragma once

#include "Tools/JsonValue.h"
#include "Tools/JsonWriter.h"

// Writes a parsed tree back in the tools' layout: whole numbers of the
// signed 64-bit range as integers (the reader keeps every number as a
// double), other numbers shortest, so non-finite ones as null.
void WriteJsonValue(FJsonWriter& Writer, const FJsonValue& Value);
