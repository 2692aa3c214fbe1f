#pragma once

// A built-in check of class inheritance, block merging and the value readers
// on fixed inputs, run once before the first level is loaded: levels are not
// loaded by a build whose rules disagree with the data's.

// The class-library part of the check.
bool CheckClassLibrary();

// The whole check: the class library and a few value readers.
bool RunDataSelfCheck();
