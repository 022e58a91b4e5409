/*
 * Downloads one picture with a single GET inside a local event loop, enforcing the limits while
 * the reply streams in. FetchOnce checks the address and builds a request with no cookie jar and
 * no credentials. It connects handlers that abort the reply on a bad redirect, a declared or
 * received body over the cap, or the deadline, and the first reason given wins. After the loop, a
 * reply error or a status outside 200-299 becomes the result's message. Fetch wraps FetchOnce and
 * then flushes the deferred deletes.
 */
#include "platform/http_download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

bool AllowedScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

}  // namespace

TDownloadResult HttpPictureFetcher::Fetch(const std::string& address) {
  TDownloadResult result = FetchOnce(address);
  // The transfer's helpers are released by deferred deletes; let them go now
  // rather than at some later loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}

TDownloadResult HttpPictureFetcher::FetchOnce(const std::string& address) {
  TDownloadResult result;
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  // An address without a host (http:foo) is refused here as well.
  if (!url.isValid() || !AllowedScheme(url) || url.host().isEmpty()) {
    result.Error = "Invalid web address";
    return result;
  }
  // Credentials in an address are never sent.
  url.setUserInfo(QString());

  QNetworkAccessManager manager;
  manager.setCookieJar(nullptr);
  QNetworkRequest request(url);
  // With user-verified redirects, each hop waits until the redirected handler emits
  // redirectAllowed, and that handler is where the scheme is checked.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits_.MaxRedirects);
  request.setTransferTimeout(limits_.TimeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, "Vellumine");

  QNetworkReply* reply = manager.get(request);
  QByteArray body;
  QString failure;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);

  // Only the first reason is kept, because abort() ends the reply with a cancel error that must
  // not replace it.
  auto fail = [&](const QString& why) {
    if (failure.isEmpty()) failure = why;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
    if (!AllowedScheme(target)) {
      fail("Redirected to an address that is not http or https");
      return;
    }
    emit reply->redirectAllowed();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.MaxBytes) fail("The picture is too large to download");
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    body += reply->readAll();
    if (body.size() > limits_.MaxBytes) fail("The picture is too large to download");
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&deadline, &QTimer::timeout, reply, [&] { fail("The download took too long"); });
  deadline.start(limits_.TimeoutMs);
  // A reply that has already finished would not emit finished again. Excluding user input keeps
  // clicks from reaching the window during the download.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

  if (failure.isEmpty()) body += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) {
    // A cancel with no recorded reason comes from the transfer timeout set on the request, which
    // aborts the reply with OperationCanceledError.
    failure = reply->error() == QNetworkReply::OperationCanceledError ? QString("The download took too long")
                                                                        : reply->errorString();
  }
  // A missing status reads as 0 and fails this test too.
  if (failure.isEmpty() && (status < 200 || status > 299)) failure = QString("The server answered %1").arg(status);
  delete reply;

  if (!failure.isEmpty()) {
    result.Error = failure.toStdString();
    return result;
  }
  result.Ok = true;
  result.Body.assign(body.begin(), body.end());
  return result;
}
