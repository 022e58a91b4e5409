// The update check and online help: what is compared and asked, what is
// said without an address or an answer, and the real client against a
// server on the loopback address.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "automation/U_batch.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "platform/version_check.h"
#include "platform/web_addresses.h"
#include "tests/app/app_support.h"
#include "tests/support/recording_browser.h"

namespace {

// Answers each check at once from the event loop with the reply the test chose.
class FakeVersionFetcher : public VersionFetcher {
 public:
  // Start only records the address and keeps the callback. Nothing is answered until the test
  // calls Answer, so the form can be inspected while its check is still running.
  void Start(const std::string& address, std::function<void(const TVersionReply&)> done) override {
    addresses.push_back(address);
    pending = std::move(done);
  }
  void Answer() {
    // The callback is moved out and pending is cleared before the call, so a check started from
    // inside the callback gets a fresh slot. An Answer with nothing pending does nothing.
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(reply);
  }
  // The reply handed to whichever callback is pending; each test sets it before starting a check.
  TVersionReply reply;
  // Every address asked for, in order; its size shows how many checks really started.
  std::vector<std::string> addresses;
  std::function<void(const TVersionReply&)> pending;
};

// Builds a reply whose transfer succeeded, with the given status and body and an empty error.
TVersionReply Reply(int status, std::string bytes) { return {true, status, std::move(bytes), {}}; }

// The site address for one test, and the English texts made with it (a
// build's address is fixed, so the program fills them once at start).
struct SiteScope {
  // The interface texts are refilled after the override so that messages carrying the site
  // placeholder show this test's address.
  explicit SiteScope(const std::string& site) {
    TWebSettings s;
    s.Site = site;
    WebAddresses::Override(s);
    InterfaceMessages.Fill(EmbeddedLanguageText("English", CurrentSiteAddress()));
  }
  // Restore comes first, so the refilled texts carry the build's own address again for the tests
  // that follow.
  ~SiteScope() {
    WebAddresses::Restore();
    InterfaceMessages.Fill(EmbeddedLanguageText("English", CurrentSiteAddress()));
  }
};

class UpdateCheckTest : public ::testing::Test {
 protected:
  // The fake fetcher goes into the form's seam before any check, so no check in this fixture
  // reaches the network.
  void SetUp() override {
    TestApp();
    Form2 = new TForm2;
    form = new TForm1;
    form->Seams.VersionClient = &fetcher;
  }
  // The global Form2 is cleared after deletion so no later test sees a dangling pointer.
  void TearDown() override {
    delete form;
    delete Form2;
    Form2 = nullptr;
  }
  FakeVersionFetcher fetcher;
  // Collects the pages the code asks to open; tests read Opened and set Opens to false to make
  // opening fail.
  RecordingBrowser browser;
  TForm1* form = nullptr;
};

TEST_F(UpdateCheckTest, TheAnnouncedVersionDecidesWhatIsSaid) {
  SiteScope site("https://www.example.org");
  const std::string failed = "Vellumine could not reach its web site to check for updates.";
  struct Case {
    TVersionReply reply;
    std::string manual;     // what the manual check says ("" nothing)
    bool automaticSpeaks;   // the automatic check asks the same question
  };
  // Prefix of the question; the announced bytes follow it, then " ?".
  const std::string ask = "Go to https://www.example.org to download version ";
  // The reply is compared with the installed version by its first four bytes. "3.30\r\nextra" is
  // up to date, "3.3\n" differs and is asked about, and "<b>1</b>" shows only "<b>1". A three-byte
  // "3.3", a non-200 status or a failed transfer all count as a failed check.
  const Case cases[] = {
      {Reply(200, "3.30"), "Vellumine is up to date", false},
      {Reply(200, "3.30\r\nextra"), "Vellumine is up to date", false},
      {Reply(200, "3.31"), ask + "3.31 ?", true},
      {Reply(200, "3.29"), ask + "3.29 ?", true},
      {Reply(200, "3.3\n"), ask + "3.3\n ?", true},
      {Reply(200, "<b>1</b>"), ask + "<b>1 ?", true},
      {Reply(404, "3.31"), failed, false},
      {Reply(200, "3.3"), failed, false},
      {Reply(500, ""), failed, false},
      {TVersionReply{false, 0, {}, "refused"}, failed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.Bytes + " status " + std::to_string(c.reply.Status));
    fetcher.reply = c.reply;
    // The same reply is tried by the manual check and then the automatic one. The manual check
    // always says something; the automatic one speaks only when it asks about another version.
    for (bool manual : {true, false}) {
      // Cancel answers every question, which is why no page has been opened at the end.
      ScriptedDialogs dialogs(TDialogAnswer::Cancel);
      if (manual)
        form->Action("Check4update1")->trigger();
      else
        form->Check4Update2();
      EXPECT_TRUE(form->UpdateCheckRunning());
      EXPECT_TRUE(dialogs.requests.empty());  // nothing until the answer comes
      // The form stays silent until the answer arrives, and the check counts as finished only
      // after it.
      fetcher.Answer();
      EXPECT_FALSE(form->UpdateCheckRunning());
      const std::vector<std::string> expected =
          manual ? std::vector<std::string>{c.manual}
                 : (c.automaticSpeaks ? std::vector<std::string>{c.manual} : std::vector<std::string>{});
      EXPECT_EQ(dialogs.Texts(), expected) << (manual ? "manual" : "automatic");
    }
  }
  // Every check asks the same address: the site followed by the version file name.
  EXPECT_EQ(fetcher.addresses.front(), "https://www.example.org/currentversion.txt");
  EXPECT_TRUE(browser.Opened.empty());
}

TEST_F(UpdateCheckTest, OkOnTheQuestionOpensTheDownloadPageAsAPlainTextQuestion) {
  SiteScope site("https://www.example.org");
  fetcher.reply = Reply(200, "3.31");
  ScriptedDialogs dialogs(TDialogAnswer::Ok);
  form->Check4Update2();
  fetcher.Answer();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  // The download question has the Question kind and an empty caption.
  EXPECT_EQ(dialogs.requests[0].Kind, TDialogKind::Question);
  EXPECT_EQ(dialogs.requests[0].Caption, "");
  EXPECT_EQ(browser.Opened, (std::vector<std::string>{"https://www.example.org/download-vellumine/"}));
  // A browser that does not open the page says so.
  browser.Opens = false;
  // Ok still answers the question, so the browser is asked again; this time the failure is
  // reported as the last message.
  form->Check4Update2();
  fetcher.Answer();
  EXPECT_EQ(dialogs.Texts().back(),
            "The web page https://www.example.org/download-vellumine/ could not be opened in the browser.");
}

TEST_F(UpdateCheckTest, OneCheckAtATime) {
  SiteScope site("https://www.example.org");
  fetcher.reply = Reply(200, "3.30");
  ScriptedDialogs dialogs;
  form->Check4Update2();
  // No second fetch is started. The single answer still yields the up-to-date message, which an
  // automatic check alone does not show for "3.30", so the manual request makes the running check
  // report.
  form->Check4Update();  // while the automatic one runs: it reports that one
  EXPECT_EQ(fetcher.addresses.size(), 1u);
  fetcher.Answer();
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Vellumine is up to date"}));
}

TEST_F(UpdateCheckTest, WithoutAnAddressNothingIsSentAndTheCommandsSayWhy) {
  // The build's own settings have no site. Online help and the manual check each explain this, the
  // automatic check says nothing, and nothing is fetched or opened.
  WebAddresses::Restore();
  ScriptedDialogs dialogs;
  form->Action("Onlinehelp1")->trigger();
  form->Action("Check4update1")->trigger();
  form->Check4Update2();
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{
                "No web address is set for this copy of Vellumine, so online help cannot be opened.",
                "No web address is set for this copy of Vellumine, so it cannot check for updates."}));
  EXPECT_TRUE(fetcher.addresses.empty());
  EXPECT_TRUE(browser.Opened.empty());
}

TEST_F(UpdateCheckTest, OnlineHelpAsksAndOkOpensTheHelpPage) {
  SiteScope site("https://www.example.org");
  // Both answers get the same question, and only Ok opens the help page, so exactly one page is
  // recorded.
  for (TDialogAnswer answer : {TDialogAnswer::Cancel, TDialogAnswer::Ok}) {
    ScriptedDialogs dialogs(answer);
    form->Action("Onlinehelp1")->trigger();
    EXPECT_EQ(dialogs.Texts(),
              (std::vector<std::string>{"Do you wish to go to https://www.example.org for online help?"}));
  }
  EXPECT_EQ(browser.Opened, (std::vector<std::string>{"https://www.example.org/vellumine-help/"}));
}

TEST_F(UpdateCheckTest, TheFirstIdleChecksOnlyWhenAllowedOnlineAndChosen) {
  SiteScope site("https://www.example.org");
  int checks = 0;
  // Seams stand in for the check itself and the online test. When the system reports offline, the
  // first idle ends without a check even with AutoUpdateCheck set.
  form->Seams.Check4Update2 = [&] { ++checks; };
  form->Seams.IsOnline = [] { return false; };
  form->AutoUpdateCheck = true;
  RunLoopFor(30);
  ASSERT_TRUE(form->FirstIdleDone());
  EXPECT_EQ(checks, 0);
}

TEST_F(UpdateCheckTest, WithoutASiteTheFirstIdleAsksNothingOfTheSystem) {
  SiteScope site("");
  int asked = 0, checks = 0;
  form->Seams.Check4Update2 = [&] { ++checks; };
  // An empty site is detected before the system is asked, so the online test is never called.
  form->Seams.IsOnline = [&] {
    ++asked;
    return true;
  };
  form->AutoUpdateCheck = true;
  RunLoopFor(30);
  ASSERT_TRUE(form->FirstIdleDone());
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(checks, 0);
}

// --- The real client on the loopback address --------------------------------------

class LoopbackServer {
 public:
  using Handler = std::function<QByteArray(const QByteArray& path, QTcpSocket* socket)>;
  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    // Port 0 lets the system choose a free port; Url reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Every pending connection is drained, because one signal can stand for several.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // Data is buffered per socket until the blank line that ends the headers, since a
          // request can arrive in pieces.
          QByteArray& request = requests_[socket];
          request += socket->readAll();
          if (!request.contains("\r\n\r\n")) return;
          lastRequest = request;
          // The path is the second space-separated field of the request line, e.g. "GET /moved
          // HTTP/1.1" gives "/moved".
          const QByteArray path = request.split(' ').value(1);
          const QByteArray answer = handler_(path, socket);
          // An empty answer means the handler wrote on the socket itself or stays silent, so the
          // connection is left open.
          if (answer.isEmpty()) return;
          socket->write(answer);
          socket->disconnectFromHost();
        });
      }
    });
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  // The latest complete request; after a redirect it is the followed request.
  QByteArray lastRequest;

 private:
  Handler handler_;
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> requests_;
};

// Content-Length is the body size, e.g. 4 for "3.30".
QByteArray Ok(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}
QByteArray Redirect(const QByteArray& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Processes events until the reply came; the cap only keeps a broken client
// from hanging the suite.
std::optional<TVersionReply> Await(HttpVersionFetcher& client, const std::string& url,
                                   const std::function<void()>& meanwhile = {}) {
  // got is captured by reference, so the callback must run before Await returns. Events are
  // processed in 20 ms slices for at most 20 seconds, and meanwhile runs once, after 200 ms.
  std::optional<TVersionReply> got;
  client.Start(url, [&](const TVersionReply& r) { got = r; });
  QElapsedTimer cap;
  cap.start();
  bool advanced = false;
  while (!got && cap.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (meanwhile && !advanced && cap.elapsed() > 200) {
      meanwhile();
      advanced = true;
    }
  }
  return got;
}

TEST(VersionClientTest, ReadsTheFirstTenBytesWithTheProgramsNameAsAgent) {
  TestApp();
  LoopbackServer server([](const QByteArray& path, QTcpSocket*) -> QByteArray {
    // After the redirect, the 24-byte body is cut to its first ten bytes, "3.31 and a".
    if (path == "/moved") return Redirect("/currentversion.txt");
    if (path == "/currentversion.txt") return Ok("3.31 and a lot more text");
    // Each hop appends the path length: "/loop" (5) leads to "/loop5", and "/loop5" (6) leads to
    // "/loop6" and then to "/loop6" again, so the redirects never end.
    if (path.startsWith("/loop")) return Redirect("/loop" + QByteArray::number(path.size()));
    if (path == "/ftp") return Redirect("ftp://127.0.0.1/currentversion.txt");
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  });
  HttpVersionFetcher client;
  std::optional<TVersionReply> r = Await(client, server.Url("/moved"));
  ASSERT_TRUE(r && r->Ok) << (r ? r->Error : "no reply");
  EXPECT_EQ(r->Status, 200);
  EXPECT_EQ(r->Bytes, "3.31 and a");
  EXPECT_TRUE(server.lastRequest.startsWith("GET /currentversion.txt "));
  EXPECT_TRUE(server.lastRequest.contains("User-Agent: " + QByteArray::fromStdString(ExecutableFileName()) + "\r\n"))
      << server.lastRequest.toStdString();
  EXPECT_FALSE(server.lastRequest.contains("Cookie"));

  r = Await(client, server.Url("/missing"));
  ASSERT_TRUE(r);
  // A 404 is still a completed transfer; only the status tells the caller the file is missing.
  EXPECT_TRUE(r->Ok);
  EXPECT_EQ(r->Status, 404);

  for (const char* path : {"/ftp", "/loop"}) {
    r = Await(client, server.Url(path));
    ASSERT_TRUE(r) << path;
    EXPECT_FALSE(r->Ok) << path << " status " << r->Status << " bytes " << r->Bytes;
  }
}

TEST(VersionClientTest, StopsAnEndlessBodyAtTenBytesAndGivesUpOnASilentServer) {
  TestApp();
  LoopbackServer server([](const QByteArray& path, QTcpSocket* socket) -> QByteArray {
    if (path == "/endless") {
      // No length is given and 64 blocks of 4096 bytes follow, so the client must stop reading by
      // itself after ten bytes.
      socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n3.30");
      for (int i = 0; i < 64; ++i) socket->write(QByteArray(4096, 'x'));
      return {};
    }
    return {};  // silent
  });
  HttpVersionFetcher client;
  std::optional<TVersionReply> r = Await(client, server.Url("/endless"));
  ASSERT_TRUE(r && r->Ok);
  EXPECT_EQ(r->Bytes, "3.30xxxxxx");

  // Nothing comes: the client's own deadline, on the test clock, ends it.
  r = Await(client, server.Url("/silent"), [] { RunLoopFor(10000); });
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Ok);
  EXPECT_EQ(r->Error, "The web site did not answer in time");
}

TEST(VersionClientTest, TheWindowIsFreeBeforeTheReplyComes) {
  TestApp();
  LoopbackServer server([](const QByteArray&, QTcpSocket*) -> QByteArray { return Ok("3.30"); });
  // The Url with an empty path is the bare server address, and the form appends the version file
  // to it.
  SiteScope site(server.Url(""));
  Form2 = new TForm2;
  auto* form = new TForm1;
  ScriptedDialogs dialogs;
  form->Check4Update();
  // The command returned at once; the answer comes through the event loop.
  EXPECT_TRUE(form->UpdateCheckRunning());
  EXPECT_TRUE(dialogs.requests.empty());
  QElapsedTimer cap;
  cap.start();
  while (form->UpdateCheckRunning() && cap.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Vellumine is up to date"}));
  delete form;
  delete Form2;
  Form2 = nullptr;
}

}  // namespace
