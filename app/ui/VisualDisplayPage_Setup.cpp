#include "VisualDisplayPage.h"

void VisualDisplayPage::Command1_Click() {}

void VisualDisplayPage::aout_slider_PortWrite() {}

void VisualDisplayPage::aout_slider_SMBusWrite() {}

void VisualDisplayPage::Intrusion_Click() {}

void VisualDisplayPage::aout_slider_MouseMove(int16_t, int16_t, float, float) {}
