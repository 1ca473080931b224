/*
 * Builds the main window in a fixed order: first the controls, then the connections of controls,
 * models and port, and last FormCreate's defaults for the port and key table. The real Qt message
 * boxes serve until setDialogs replaces them.
 */
#include "TForm1.h"

#include <QComboBox>

#include "OperatorDialogs.h"

namespace zak {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), Dialogs(new QtOperatorDialogs(this)) {
    setObjectName(QStringLiteral("Form1"));
    buildControls();
    connectControls();
    connectModels();
    connectPort();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setDialogs(std::unique_ptr<OperatorDialogs> dialogs) {
    Dialogs = std::move(dialogs);
}

void TForm1::FormCreate() {
    // COM1 at 2400 Bd matches the first entry of the port combo, which is selected next.
    Comm321.SetBaudRate(2400);
    Comm321.SetCommPort("COM1");
    ComboPort->setCurrentIndex(0);
    PortOpen = false;
    Klice.PocetKlicu = 0;
    Klice.LimitNacitani = DefaultLoadLimit;
    Link.ClearStopRequest();
    Klice.DelkaKomentare = DefaultCommentLength;
    Klice.UkladatKomentare = false;
    InicializujMapu();
}

}  // namespace zak
