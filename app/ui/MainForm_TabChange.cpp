#include "MainForm.h"

void MainForm::Main_Form_Tab_Changed(int16_t PreviousTab) { (void)PreviousTab; }
