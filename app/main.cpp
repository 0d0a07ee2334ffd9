// The program QVM3650: the device search wizard opens first; the program ends when its last
// window is closed.
#include <InitForm.h>

#include <controls/controls.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QVM3650");
    controls::install();

    InitForm wizard;
    wizard.Show();
    return QApplication::exec();
}
