/*
 * Runs a small web server on the loopback address that replies to each request with raw HTTP text
 * chosen by the test for the requested path, then drives HttpPictureFetcher against it. One test
 * follows a single redirect to a body, and one checks that size limits, a silent server, a
 * redirect to another scheme, a redirect loop and a 404 each end in an error with an empty body.
 * The last test passes addresses that are not web addresses. The server's handler decides
 * everything per path, so each test sets its whole scenario in one lambda.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

#include "platform/http_download.h"
#include "tests/support/qt_app.h"

namespace {

// A one-file web server on the loopback address; each connection gets the
// answer the test chose for the requested path.
class LoopbackServer {
 public:
  using Handler = std::function<QByteArray(const QByteArray& path)>;
  // Listening on port 0 lets the system pick a free port, which Url reads back.
  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    EnsureQtApplication();
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Bytes are collected until the blank line that ends the headers; the path is the second
          // space-separated token, so "GET /moved HTTP/1.1" gives "/moved".
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          const QByteArray path = request_.split(' ').value(1);
          request_.clear();
          const QByteArray answer = handler_(path);
          // The socket stays open with no reply, so the fetcher gets nothing until its timeout.
          if (answer.isEmpty()) return;  // never answer: the client must give up
          socket->write(answer);
          // Closing after the write marks the end of a body that has no Content-Length.
          socket->disconnectFromHost();
        });
      }
    });
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }

 private:
  Handler handler_;
  QTcpServer server_;
  QByteArray request_;
};

QByteArray Ok(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray Redirect(const QByteArray& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

TEST(HttpDownload, FetchesTheBodyAndFollowsARedirect) {
  LoopbackServer server([](const QByteArray& path) {
    // /moved sends a 302 to /picture.png, whose body must come back byte for byte.
    if (path == "/moved") return Redirect("/picture.png");
    return Ok("\x89PNG picture bytes");
  });
  HttpPictureFetcher fetcher;
  TDownloadResult r = fetcher.Fetch(server.Url("/moved"));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(std::string(r.Body.begin(), r.Body.end()), "\x89PNG picture bytes");
}

TEST(HttpDownload, RefusesWhatIsOutOfBounds) {
  LoopbackServer server([](const QByteArray& path) -> QByteArray {
    // MaxBytes is 1000, so 5000 bytes must be refused both when Content-Length announces them and
    // when it does not.
    if (path == "/big") return Ok(QByteArray(5000, 'x'));
    if (path == "/big-unannounced") return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x');
    if (path == "/silent") return {};
    if (path == "/ftp") return Redirect("ftp://127.0.0.1/x");
    // /loop redirects to /loop5, /loop5 to /loop6, and /loop6 to itself, so the fetcher goes past
    // MaxRedirects = 5.
    if (path.startsWith("/loop")) return Redirect("/loop" + QByteArray::number(path.size()));
    if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return Ok("fine");
  });
  // Generous time for the answers that come; a short one only where none comes.
  HttpPictureFetcher fetcher({.TimeoutMs = 20000, .MaxBytes = 1000, .MaxRedirects = 5});
  HttpPictureFetcher impatient({.TimeoutMs = 500, .MaxBytes = 1000, .MaxRedirects = 5});
  for (const char* path : {"/big", "/big-unannounced", "/silent", "/ftp", "/loop", "/missing"}) {
    // Only /silent uses the 500 ms fetcher, since no answer ever comes.
    const TDownloadResult r = (std::string(path) == "/silent" ? impatient : fetcher).Fetch(server.Url(path));
    EXPECT_FALSE(r.Ok) << path;
    EXPECT_FALSE(r.Error.empty()) << path;
    EXPECT_TRUE(r.Body.empty()) << path;
  }
  // A fetcher that has just failed still fetches a normal path.
  EXPECT_TRUE(fetcher.Fetch(server.Url("/other")).Ok);
}

TEST(HttpDownload, RefusesAddressesThatAreNotWeb) {
  EnsureQtApplication();
  HttpPictureFetcher fetcher;
  // A file address, another scheme, plain text and an http address with no host must all be
  // refused.
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address", "http://"})
    EXPECT_FALSE(fetcher.Fetch(address).Ok) << address;
}
