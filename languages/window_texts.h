// The texts of windows whose code lives elsewhere, bound to the language
// tables (see language_bindings.h). Each window calls its function once,
// at the end of its creation.
#pragma once

class TForm2;
class TForm3;
class TForm4;
class TForm6;
class TForm10;
class TForm8;
class TForm11;
class TForm12;
class TForm9;
class TForm14;

void BindBatchTexts(TForm2& form);
void BindAboutTexts(TForm3& form);
void BindParametersWindowTexts(TForm4& form);
void BindPrintPreviewTexts(TForm6& form);
void BindResizeTexts(TForm10& form);
void BindModifySourceTexts(TForm11& form);
void BindDonationTexts(TForm8& form);
void BindCreditsTexts(TForm12& form);
void BindAddTextTexts(TForm9& form);
void BindScriptTexts(TForm14& form);
