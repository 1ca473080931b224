#pragma once

#include <QString>

class QWidget;

namespace zak {

class OperatorDialogs;

enum class KeyListFileUse { Open, Save };

// Asks for a key list file with a new open or save dialog over `window`, run through
// `dialogs`; empty when cancelled.
QString chooseKeyListFile(QWidget* window, OperatorDialogs& dialogs, KeyListFileUse use);

}  // namespace zak
