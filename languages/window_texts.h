// The texts of windows whose code lives elsewhere, bound to the language
// tables (see language_bindings.h). Each window calls its function once,
// at the end of its creation.
#pragma once

class TForm4;

void BindParametersWindowTexts(TForm4& form);
