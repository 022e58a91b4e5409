// The web pages and the update check. Without a web address nothing is
// fetched or opened, and each command says why. The check never blocks the
// window: it starts the fetch and answers when the reply comes; one runs at
// a time.
#include <QApplication>

#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_Paypal.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/version_check.h"
#include "platform/web_addresses.h"

namespace {

const char* const NoAddressForHelpMsg =
    "No web address is set for this copy of Vellumine, so online help cannot be opened.";
const char* const NoAddressForUpdateMsg =
    "No web address is set for this copy of Vellumine, so it cannot check for updates.";
const char* const UpdateCheckFailedMsg = "Vellumine could not reach its web site to check for updates.";

}  // namespace

void TForm1::Aideenligne1Click() {
  if (Busy) return;
  if (!WebAddresses::HasSite()) {
    Dialogs::ShowMessage(NoAddressForHelpMsg);
    return;
  }
  const std::string question = WebAddresses::WithSite(InterfaceMessages.OnlineHelpMsg.toStdString());
  if (Dialogs::AskOkCancel(question, "") == TDialogAnswer::Ok) OpenWebPage(WebAddresses::OnlineHelpPage());
}

void TForm1::Check4Update() {
  if (Busy) return;
  if (!WebAddresses::HasSite()) {
    Dialogs::ShowMessage(NoAddressForUpdateMsg);
    return;
  }
  StartUpdateCheck(true);
}

void TForm1::Check4Update2() {
  if (!WebAddresses::HasSite()) return;
  StartUpdateCheck(false);
}

void TForm1::StartUpdateCheck(bool manual) {
  // A check asked for while one runs reports that one's answer.
  updateCheckManual_ = updateCheckManual_ || manual;
  if (updateCheckRunning_) return;
  updateCheckRunning_ = true;
  VersionFetcher* client = Seams.VersionClient;
  if (!client) {
    if (!ownVersionClient_) ownVersionClient_ = std::make_unique<HttpVersionFetcher>();
    client = ownVersionClient_.get();
  }
  client->Start(WebAddresses::VersionFile(), [this](const TVersionReply& reply) {
    GuardedCall([&] { UpdateCheckDone(reply); });
  });
}

void TForm1::UpdateCheckDone(const TVersionReply& reply) {
  const bool manual = updateCheckManual_;
  updateCheckRunning_ = false;
  updateCheckManual_ = false;
  // Only a proper answer is compared: a failed fetch never asks about a
  // version the server did not announce.
  if (!reply.Ok || reply.Status != 200 || reply.Bytes.size() < 4) {
    if (manual) Dialogs::ShowWarning(UpdateCheckFailedMsg);
    return;
  }
  // Each byte is one character.
  const QString announced = QString::fromLatin1(reply.Bytes.data(), 4);
  if (announced == windowTitle().right(4)) {
    if (manual) Dialogs::ShowMessage(InterfaceMessages.UpToDateMsg.toStdString());
    return;
  }
  const std::string question = WebAddresses::WithSite(InterfaceMessages.DownloadVersionMsg.toStdString()) + " " +
                               announced.toStdString() + " ?";
  if (Dialogs::AskOkCancel(question, "") == TDialogAnswer::Ok) OpenWebPage(WebAddresses::DownloadPage());
}

void TForm1::Unpetitcaf1Click() {
  if (Busy || !Form8) return;
  ShowWindowModally(Form8);
}

void TForm1::PayPal() {
  if (Busy || !Form8) return;
  ShowWindowModally(Form8);
  Form8->raise();
}
