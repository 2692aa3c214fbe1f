/*
 * Definitions of the process-wide flags, with English as the starting language.
 */
#include "Services/ProcessGlobals.h"

uint8_t bCoopClient = 0;
uint8_t TextLanguage = static_cast<uint8_t>(ELanguage::English);
uint32_t gWorldTimeMs = 0;
