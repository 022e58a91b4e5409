// The texts of windows whose code lives elsewhere, bound to the language
// tables (see language_bindings.h). Each window calls its function once,
// at the end of its creation.
#pragma once

class TForm4;
class TForm6;
class TForm10;
class TForm11;

void BindParametersWindowTexts(TForm4& form);
void BindPrintPreviewTexts(TForm6& form);
void BindResizeTexts(TForm10& form);
void BindModifySourceTexts(TForm11& form);
