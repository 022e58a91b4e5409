// The main window's commands as actions, the menus and pop-ups that hold
// them, and the tool-bar buttons that run them.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "platform/guard.h"
#include "platform/timer.h"

// Each name here must already have been added by AddAction when BuildActions disables it. The null
// entry ends the list.
const char* const TForm1::WindowPluggedCommands[] = {
    "Batch1", "Scripting1", "AjouterTexte1",
    "Coffee1", "Thx1", "Apropos1",
    nullptr};

// The window owns the action. Storing it under its name lets Action(name) and the tool-bar map
// find it; a second action with the same name replaces the entry.
QAction* TForm1::AddAction(const QString& name, const QString& caption, const QKeySequence& shortcut) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  // An empty key sequence leaves the command without a shortcut.
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  // The commands answer from every window of the program (the parameters
  // window, the tool windows) unless a modal one shadows the main window.
  a->setShortcutContext(Qt::ApplicationShortcut);
  addAction(a);  // shortcuts work whichever bar is shown
  actions_[name] = a;
  return a;
}

// Only four commands get handlers here. The disable loop and the connections need every action
// created first.
void TForm1::BuildActions() {
  AddAction("Ouvrir", "Open a picture", QKeySequence("Ctrl+O"));
  AddAction("Savedrawing1", "Save the drawing as...", QKeySequence("Ctrl+S"));
  AddAction("papierpeint1", "Set the drawing as wallpaper", QKeySequence("Ctrl+W"));
  AddAction("Impression1", "Print...", QKeySequence("Ctrl+P"));
  AddAction("Batch1", "Batch processing...", QKeySequence("Ctrl+B"));
  AddAction("Scripting1", "Script", QKeySequence("F5"));
  AddAction("Quitter1", "Quit", QKeySequence("Ctrl+Q"));
  AddAction("Cancel1", "Undo", QKeySequence("Ctrl+Z"));
  AddAction("Retablir1", "Redo", QKeySequence("Ctrl+Alt+Z"));
  AddAction("Copierpressepapier1", "Copy drawing to clipboard", QKeySequence("Ctrl+C"));
  AddAction("Collerpressepapier1", "Paste image from clipboard", QKeySequence("Ctrl+V"));
  AddAction("Dessin1", "Drawing parameters...", QKeySequence("F10"));
  AddAction("ModifySource1", "Modify source image", QKeySequence("F9"));
  AddAction("ResizeSource1", "Resize source image...", QKeySequence("Ctrl+R"));
  AddAction("AjouterTexte1", "Add text", QKeySequence("Ctrl+T"));
  AddAction("RotRight1", "Rotate right", QKeySequence("R"));
  AddAction("RotLeft1", "Rotate left", QKeySequence("L"));
  AddAction("Intervertir1", "Swap left and right images", QKeySequence("F12"));
  AddAction("AutoContrast1", "Automatic contrast and sharpening", QKeySequence("Ctrl+A"));
  AddAction("Invert1", "Invert colors", QKeySequence("Ctrl+I"));
  AddAction("CropSelection1", "Crop to selection");
  AddAction("Onlinehelp1", "Online help", QKeySequence("F1"));
  AddAction("Coffee1", "How about a coffee?", QKeySequence("F2"));
  AddAction("Check4update1", "Check for update", QKeySequence("Ctrl+U"));
  AddAction("Thx1", "Credits");
  AddAction("Apropos1", "About Vellumine");
  AddAction("CancelProcess1", "Cancel operation");
  AddAction("Savecurrentimage1", "Save the drawing as...");

  // A QActionGroup is exclusive by default, so exactly one style stays checked, starting with
  // Carbon2.
  auto* styles = new QActionGroup(this);
  for (const auto& [name, caption] : {std::pair{"Carbon2", "Charcoal"}, std::pair{"Slate2", "Slate"},
                                      std::pair{"Obsidian2", "Obsidian"}}) {
    QAction* a = AddAction(name, caption);
    a->setCheckable(true);
    styles->addAction(a);
  }
  actions_["Carbon2"]->setChecked(true);

  // Each entry pairs an action name with its caption in UTF-8. The group is exclusive, and none is
  // checked here.
  static const char* const languages[][2] = {
      {"Anglais1", "English"},      {"Francais1", "Français"},  {"Allemand1", "Deutsch"},
      {"Italien1", "Italiano"},     {"Russe1", "Русский"},      {"Polonais1", "Polski"},
      {"Tcheque1", "Český"},        {"Finnois1", "Suomen"},     {"Hollandais1", "Nederlands"},
      {"Roumain1", "Română"},       {"Arabe1", "العربية"},      {"Espagnol1", "Español"},
      {"Afrikaans2", "Afrikaans"},  {"Suedois1", "Svenska"},    {"Grec1", "Ελληνικά"},
      {"Letton1", "Latviešu valoda"}, {"Turc1", "Türkçe"},      {"Hongrois1", "Magyar"},
      {"Chinois1", "中文"},         {"Serbe1", "Serbian"},      {"Portugais1", "Português"},
      {"Japonais1", "日本語"},      {"Coreen1", "한국어/조선말"}};
  auto* group = new QActionGroup(this);
  for (const auto& l : languages) {
    QAction* a = AddAction(l[0], QString::fromUtf8(l[1]));
    a->setCheckable(true);
    group->addAction(a);
  }

  for (const char* const* name = WindowPluggedCommands; *name; ++name) actions_[*name]->setEnabled(false);
  connect(actions_["Cancel1"], &QAction::triggered, this, [this] { GuardedCall([this] { Annuler1Click(); }); });
  connect(actions_["Retablir1"], &QAction::triggered, this, [this] { GuardedCall([this] { Rtablir1Click(); }); });
  connect(actions_["CancelProcess1"], &QAction::triggered, this,
          [this] { GuardedCall([this] { Canceloperation1Click(); }); });
  // A crop cannot begin while a job runs.
  connect(actions_["CropSelection1"], &QAction::triggered, this, [this] {
    GuardedCall([this] {
      if (!Busy) CropStart();
    });
  });

  // Tool-bar buttons 1..14 are enabled with these commands and run them, but
  // for 14, which runs PayPal (ToolbarPress).
  toolbarActions_ = {{1, "Ouvrir"},          {2, "Savedrawing1"},   {3, "Copierpressepapier1"},
                     {4, "Collerpressepapier1"}, {5, "Cancel1"},   {6, "Retablir1"},
                     {7, "CropSelection1"},  {8, "ModifySource1"},  {9, "Dessin1"},
                     {10, "AjouterTexte1"},  {11, "Impression1"},   {12, "Apropos1"},
                     {13, "Onlinehelp1"},    {14, "Coffee1"}};
}

// Must run after BuildActions, because every Action(n) looks up a created name. Must also run
// after BuildComponents, because the panes' handlers are set at the end. The same QAction can sit
// in several menus and the tool bar, so its enabled and checked state matches everywhere.
void TForm1::BuildMenus() {
  ActionMainMenuBar1 = new QMenuBar(this);
  ActionMainMenuBar1->setObjectName("ActionMainMenuBar1");
  // A non-native bar stays inside the window, where FormResize sizes both bars.
  ActionMainMenuBar1->setNativeMenuBar(false);
  QMenu* file = ActionMainMenuBar1->addMenu("File");
  file->setObjectName("File1");
  for (const char* n : {"Ouvrir", "Savedrawing1", "papierpeint1", "Impression1"}) file->addAction(Action(n));
  file->addSeparator();
  file->addAction(Action("Batch1"));
  file->addAction(Action("Scripting1"));
  file->addSeparator();
  file->addAction(Action("Quitter1"));

  QMenu* edit = ActionMainMenuBar1->addMenu("Edit");
  edit->setObjectName("Edit1");
  for (const char* n : {"Cancel1", "Retablir1", "Copierpressepapier1", "Collerpressepapier1"})
    edit->addAction(Action(n));
  edit->addSeparator();
  for (const char* n : {"Dessin1", "ModifySource1", "ResizeSource1", "AjouterTexte1"}) edit->addAction(Action(n));
  edit->addSeparator();
  for (const char* n : {"RotRight1", "RotLeft1", "Intervertir1", "AutoContrast1", "Invert1"})
    edit->addAction(Action(n));

  QMenu* help = ActionMainMenuBar1->addMenu("Help");
  help->setObjectName("About1");
  help->addAction(Action("Onlinehelp1"));
  help->addAction(Action("Coffee1"));
  QMenu* languages = help->addMenu("Change language...");
  languages->setObjectName("Changelangage1");
  for (const char* n : {"Anglais1", "Francais1", "Allemand1", "Italien1", "Russe1", "Polonais1", "Tcheque1",
                        "Finnois1", "Hollandais1", "Roumain1", "Arabe1", "Espagnol1", "Afrikaans2", "Suedois1",
                        "Grec1", "Letton1", "Turc1", "Hongrois1", "Chinois1", "Serbe1", "Portugais1",
                        "Japonais1", "Coreen1"})
    languages->addAction(Action(n));
  QMenu* styles = help->addMenu("Change window style");
  styles->setObjectName("Changewindowstyle1");
  for (const char* n : {"Carbon2", "Slate2", "Obsidian2"}) styles->addAction(Action(n));
  help->addSeparator();
  help->addAction(Action("Check4update1"));
  help->addAction(Action("Thx1"));
  help->addAction(Action("Apropos1"));

  // The processing bar replaces the main bar while progress shows.
  ActionMainMenuBar2 = new QMenuBar(this);
  ActionMainMenuBar2->setObjectName("ActionMainMenuBar2");
  ActionMainMenuBar2->setNativeMenuBar(false);
  // The processing bar holds its two commands directly, as top-level items.
  ActionMainMenuBar2->addAction(Action("CancelProcess1"));
  ActionMainMenuBar2->addAction(Action("Savecurrentimage1"));

  PopupActionBar1 = new QMenu(this);
  PopupActionBar1->setObjectName("PopupActionBar1");
  PopupActionBar1->addAction(Action("Ouvrir"));
  PopupActionBar1->addAction(Action("Collerpressepapier1"));
  // Only the source pop-up checks Busy as it opens. Image2MouseDown opens the result pop-up only
  // after its own Busy return.
  connect(PopupActionBar1, &QMenu::aboutToShow, this, &TForm1::PopupActionBar1Popup);
  PopupActionBar2 = new QMenu(this);
  PopupActionBar2->setObjectName("PopupActionBar2");
  PopupActionBar2->addAction(Action("Savedrawing1"));
  PopupActionBar2->addAction(Action("Copierpressepapier1"));
  PopupActionBar2->addAction(Action("Intervertir1"));

  // The pop-ups open on the press, by the panes' handlers.
  ScrollBox1->OnMouseDown = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseDown(m); }); };
  ScrollBox1->OnMouseMove = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseMove(m); }); };
  ScrollBox1->OnMouseUp = [this](const TPaneMouse& m) { GuardedCall([&] { Image1MouseUp(m); }); };
  // The double-click handlers ignore the mouse details.
  ScrollBox1->OnDoubleClick = [this](const TPaneMouse&) { GuardedCall([&] { Image1DblClick(); }); };
  ScrollBox2->OnMouseDown = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseDown(m); }); };
  ScrollBox2->OnMouseMove = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseMove(m); }); };
  ScrollBox2->OnMouseUp = [this](const TPaneMouse& m) { GuardedCall([&] { Image2MouseUp(m); }); };
  ScrollBox2->OnDoubleClick = [this](const TPaneMouse&) { GuardedCall([&] { Image2DblClick(); }); };
}

// --- Tool bar -----------------------------------------------------------------

void TForm1::ToolbarPress(int button, Qt::MouseButton mouse) {
  // Invalid buttons and any press during a job are ignored.
  if (!ValidToolbarButton(button) || Busy) return;
  // The coffee button shows the donation window through PayPal, which also
  // brings it to the front; it is enabled as the coffee command is.
  if (button == 14) {
    // The coffee button runs its window only while the coffee command is enabled, matching what
    // ButtonEnabled shows.
    if (Action("Coffee1")->isEnabled()) PayPal();
    return;
  }
  if (const auto it = toolbarActions_.find(button); it != toolbarActions_.end()) {
    Action(it->second)->trigger();  // a disabled command does nothing
    return;
  }
  switch (button) {
    case 15:
    case 17:
      // Zoom out sets direction 1 and zoom in sets 3. A right press starts nothing; its single
      // step happens in ToolbarRelease.
      ZoomDirection = button == 15 ? 1 : 3;
      if (mouse != Qt::RightButton) {
        AccelTimer->SetInterval(0);
        // One step at once, so a quick click zooms too; then the held
        // button accelerates at the pace of the numpad keys.
        SetContinuousZoom(25);
        Timer3Timer();
      }
      break;
    case 16:
      // The 100% button acts only on release.
      AccelTimer->SetInterval(0);
      break;
  }
}

void TForm1::ToolbarRelease(int button, Qt::MouseButton mouse) {
  if (!ValidToolbarButton(button)) return;
  // Every release stops the continuous zoom and resets the tick count, so the next hold starts
  // slowly again.
  ZoomDirection = -1;
  ZoomTicks = 1;
  SetContinuousZoom(0);
  switch (button) {
    case 15:
      // A left release keeps the zoom reached while held. A right release takes one step from
      // RightClickZoomOut or RightClickZoomIn.
      if (mouse == Qt::RightButton) SetZoom(RightClickZoomOut(Zoom()));
      RefreshPanes();
      break;
    case 17:
      if (mouse == Qt::RightButton) SetZoom(RightClickZoomIn(Zoom()));
      RefreshPanes();
      break;
    case 16:
      if (mouse == Qt::LeftButton) {
        SetZoom(100);
        CenterImages();
      } else if (mouse == Qt::RightButton) {
        // Fits the picture of the wider pane. For example, panes 500 and 400 wide fit the source
        // picture. On a tie the result picture is used.
        const bool sourceWider = ScrollBox1->width() > ScrollBox2->width();
        const TPane* box = sourceWider ? ScrollBox1 : ScrollBox2;
        SetZoom(FitZoom(box->width(), box->height(), sourceWider ? SourceWidth : ResultWidth,
                        sourceWider ? SourceHeight : ResultHeight));
        CenterImages();
      }
      break;
  }
}

void TForm1::PopupActionBar1Popup() {
  // The queued call closes the menu once it has opened. A close issued inside aboutToShow would
  // run before the menu is shown.
  if (Busy) QMetaObject::invokeMethod(PopupActionBar1, &QMenu::close, Qt::QueuedConnection);
}
