#pragma once

#include <QString>
#include <string>

namespace zak {

// The key table keeps its texts as Windows-1250 bytes; the window shows Unicode. These
// convert at the window's edge, so that no byte of the table is lost on the way: a byte the
// code page does not define is shown as the C1 control character of its number and taken
// back as that byte.

// Bytes of the table as text for a control.
QString fromCp1250(const std::string& bytes);

// Text of a control as table bytes; a character the code page cannot hold becomes '?'.
std::string toCp1250(const QString& text);

// Whether every character of the text has a byte in the code page.
bool fitsCp1250(const QString& text);

}  // namespace zak
