// The program's own pictures, drawn at run time.
#pragma once

#include <QPixmap>
#include <QSize>

namespace Pictures {

// The wizard's banner: a chip under a magnifying glass on a blue band.
QPixmap WizardBanner(QSize size);
// The main tab's picture: an evaluation board with its printer-port connector and the chip.
QPixmap EvaluationBoard(QSize size);
// A small chip icon for the about box.
QPixmap ChipIcon(QSize size);

}  // namespace Pictures
