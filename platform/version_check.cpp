/*
 * Start checks the address, then hands a new Transfer the reply, a TTimer deadline and the
 * callback, and wires the reply's redirected, readyRead and finished signals and the deadline to
 * it. Take collects up to MaxBytes and aborts once they are in; Fail keeps the first reason and
 * aborts; both end in Finish through the reply's finished signal, which sorts the outcome, runs
 * the callback once and schedules the transfer's deletion. The network manager is made at the
 * first valid request and reused.
 */
#include "platform/version_check.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "platform/timer.h"

namespace {

bool AllowedScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

}  // namespace

// One transfer: its reply, its deadline and what has come so far. It ends
// exactly once, by Finish, and deletes itself afterwards.
struct HttpVersionFetcher::Transfer : QObject {
  QPointer<QNetworkReply> Reply;
  TTimer Deadline;
  TVersionReply Result;
  std::function<void(const TVersionReply&)> Done;
  int MaxBytes = 10;
  bool Enough = false;  // the bytes that count are in: stopped on purpose
  bool Finished = false;
  QString Failure;

  void Fail(const QString& why) {
    // The first reason stands: a deadline after a refused redirect keeps the redirect's message.
    if (Failure.isEmpty()) Failure = why;
    // Aborting a running reply makes it emit finished, which reaches Finish; otherwise Finish is
    // called directly.
    if (Reply && !Reply->isFinished())
      Reply->abort();
    else
      Finish();
  }
  void Take() {
    if (!Reply) return;
    // With MaxBytes 10 and 7 bytes in, at most 3 more are read.
    const qint64 room = MaxBytes - static_cast<qint64>(Result.Bytes.size());
    if (room > 0) Result.Bytes += Reply->read(room).toStdString();
    if (static_cast<int>(Result.Bytes.size()) >= MaxBytes && !Enough) {
      // Set before the abort so Finish takes the abort's error as a deliberate stop, not a
      // failure.
      Enough = true;
      Reply->abort();
    }
  }
  void Finish() {
    if (Finished) return;
    Finished = true;
    Deadline.SetInterval(0);
    if (Reply) {
      // Reads what came with the finished signal, unless the transfer stopped on purpose or
      // already failed.
      if (!Enough && Failure.isEmpty()) Take();
      const QVariant status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      Result.Status = status.isValid() ? status.toInt() : 0;
      // Errors of the connection or the protocol (a refused or endless
      // redirect included) mean no answer; an HTTP error status is an answer.
      const QNetworkReply::NetworkError error = Reply->error();
      // Besides no error, Qt's content errors and server errors, which it raises for HTTP error
      // statuses, count as an answer.
      const bool answered = error == QNetworkReply::NoError ||
                            (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
                            error >= QNetworkReply::InternalServerError;
      if (Failure.isEmpty() && !Enough && !answered) Failure = Reply->errorString();
      // A 404 or 500 stays an answer with Ok set, while a 3xx left unfollowed or a status under
      // 200 fails.
      if (Failure.isEmpty() && !Enough && (Result.Status < 200 || (Result.Status >= 300 && Result.Status < 400)))
        Failure = "The web site gave no final answer";
      Reply->deleteLater();
    }
    Result.Ok = Failure.isEmpty() && Result.Status > 0;
    if (!Result.Ok) {
      Result.Error = Failure.isEmpty() ? std::string("No answer from the server") : Failure.toStdString();
      Result.Bytes.clear();
    }
    // The callback and result are taken out before deletion is scheduled, and the callback runs
    // last.
    auto done = std::move(Done);
    const TVersionReply result = Result;
    deleteLater();
    if (done) done(result);
  }
};

HttpVersionFetcher::HttpVersionFetcher(TVersionFetchLimits limits) : limits_(limits) {}
HttpVersionFetcher::~HttpVersionFetcher() = default;

void HttpVersionFetcher::Start(const std::string& address, std::function<void(const TVersionReply&)> done) {
  auto* transfer = new Transfer;
  transfer->Done = std::move(done);
  transfer->MaxBytes = limits_.MaxBytes;
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || !AllowedScheme(url) || url.host().isEmpty()) {
    transfer->Failure = "Invalid web address";
    // Queued, so even a bad address answers later from the event loop, never inside Start.
    QMetaObject::invokeMethod(transfer, [transfer] { transfer->Finish(); }, Qt::QueuedConnection);
    return;
  }
  url.setUserInfo(QString());  // credentials in an address are never sent
  if (!manager_) {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    manager_ = std::make_unique<QNetworkAccessManager>();
    manager_->setCookieJar(new QNetworkCookieJar);  // an empty jar that nothing fills
  }
  QNetworkRequest request(url);
  // Each redirect waits for redirectAllowed, which the redirected handler emits only after
  // checking the scheme.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits_.MaxRedirects);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(ExecutableFileName()));
  QNetworkReply* reply = manager_->get(request);
  transfer->Reply = reply;
  // No parent: the transfer is freed only by its own deleteLater in Finish.
  transfer->setParent(nullptr);

  QObject::connect(reply, &QNetworkReply::redirected, transfer, [transfer](const QUrl& target) {
    if (!AllowedScheme(target)) {
      transfer->Fail("Redirected to an address that is not http or https");
      return;
    }
    if (transfer->Reply) emit transfer->Reply->redirectAllowed();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, transfer, [transfer] { transfer->Take(); });
  QObject::connect(reply, &QNetworkReply::finished, transfer, [transfer] { transfer->Finish(); });
  // Our own deadline, on the program's timer, so that tests drive it by the clock.
  transfer->Deadline.OnTimer = [transfer] { transfer->Fail("The web site did not answer in time"); };
  transfer->Deadline.SetInterval(limits_.TimeoutMs);
}

std::string ExecutableFileName() {
  const QString path = QCoreApplication::applicationFilePath();
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? std::string("vellumine") : name.toStdString();
}

bool SystemIsOnline() {
  // Without a loadable backend the system counts as online.
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return true;
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (!info) return true;
  switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    // Reachability of only the local network counts as offline.
    case QNetworkInformation::Reachability::Local:
      return false;
    default:
      return true;
  }
}
