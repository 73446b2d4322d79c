#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/MailClient.h"

using platform::MailMessage;
using platform::XdgMailClient;

namespace {

// Runs the real client against a stand-in `xdg-email` in a folder that is the whole PATH, so the
// machine's own tool (and mail client) can never be reached. The stand-in writes each argument it
// receives to its own file, byte for byte, and ends the way the test asks.
class XdgMailClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid());
        ASSERT_TRUE(m_record.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()));
    }

    void TearDown() override { qputenv("PATH", m_savedPath); }

    //! Puts the stand-in on PATH; \a ending is the shell line it finishes with ("exit 0", ...).
    void installFakeTool(const QString& ending)
    {
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "i=0\n"
                                              "for a in \"$@\"; do\n"
                                              "  i=$((i + 1))\n"
                                              "  printf '%s' \"$a\" > \"%1/$i\"\n"
                                              "done\n"
                                              "%2\n")
                                   .arg(m_record.path(), ending);
        QFile tool(m_bin.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(script.toUtf8());
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void removeFakeTool() { QFile::remove(m_bin.filePath(QStringLiteral("xdg-email"))); }

    void clearRecord()
    {
        const QDir record(m_record.path());
        for (const QString& name : record.entryList(QDir::Files))
            QFile::remove(record.filePath(name));
    }

    //! The arguments the stand-in received, in order, decoded as UTF-8.
    QStringList recordedArguments() const
    {
        QStringList args;
        for (int i = 1;; ++i) {
            QFile file(QDir(m_record.path()).filePath(QString::number(i)));
            if (!file.open(QIODevice::ReadOnly))
                return args;
            args << QString::fromUtf8(file.readAll());
        }
    }

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_record;
    QByteArray m_savedPath;
};

const QString kBody = QStringLiteral("Riga uno è\r\nRiga due € 1.234,50\r\n\r\nRossi & Figli S.r.l.");

} // namespace

TEST_F(XdgMailClientTest, PassesEveryPartAsItsOwnArgumentInUtf8)
{
    installFakeTool(QStringLiteral("exit 0"));
    const struct
    {
        const char* name;
        MailMessage message;
        QStringList expected;
    } cases[] = {
        {"full message",
         {QStringLiteral("cliente@example.it"), QStringLiteral("Invio Fattura 12 del 05-03-2013"), kBody,
          QStringLiteral("/tmp/a b/Fattura_12.pdf")},
         {QStringLiteral("--utf8"), QStringLiteral("--subject"),
          QStringLiteral("Invio Fattura 12 del 05-03-2013"), QStringLiteral("--body"), kBody,
          QStringLiteral("--attach"), QStringLiteral("/tmp/a b/Fattura_12.pdf"),
          QStringLiteral("cliente@example.it")}},
        {"no recipient: no address argument",
         {QString(), QStringLiteral("Oggetto"), QStringLiteral("Testo"), QStringLiteral("/tmp/x.pdf")},
         {QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Oggetto"),
          QStringLiteral("--body"), QStringLiteral("Testo"), QStringLiteral("--attach"),
          QStringLiteral("/tmp/x.pdf")}},
        {"empty parts are left out", {}, {QStringLiteral("--utf8")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XdgMailClient client;
        EXPECT_EQ(client.send(c.message), 0);
        EXPECT_EQ(recordedArguments(), c.expected);
        clearRecord();
    }
}

TEST_F(XdgMailClientTest, ResultIsTheToolsExitCodeOrMinusOneWhenItNeverRan)
{
    const struct
    {
        const char* name;
        QString ending; //!< empty: no xdg-email on PATH at all
        int expected;
    } cases[] = {
        {"accepted", QStringLiteral("exit 0"), 0},
        {"the user closed the client", QStringLiteral("exit 1"), 1},
        {"no mail client configured", QStringLiteral("exit 3"), 3},
        {"the action failed", QStringLiteral("exit 4"), 4},
        {"killed by a signal", QStringLiteral("kill -KILL $$"), -1},
        {"no xdg-email on PATH", QString(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        removeFakeTool();
        if (!c.ending.isEmpty())
            installFakeTool(c.ending);
        XdgMailClient client;
        EXPECT_EQ(
            client.send({QStringLiteral("a@b.it"), QStringLiteral("s"), QStringLiteral("b"), QString()}),
            c.expected);
    }
}

// A mail program that stays open with its compose window must not keep the program waiting.
TEST_F(XdgMailClientTest, AToolStillRunningAfterTheWaitCountsAsHandedOver)
{
    QTemporaryDir marks;
    const QString done = marks.filePath(QStringLiteral("done"));
    installFakeTool(QStringLiteral("/bin/sleep 3; /usr/bin/touch '%1'").arg(done));
    XdgMailClient client(100);
    EXPECT_EQ(client.send({QStringLiteral("a@b.it"), QStringLiteral("s"), QStringLiteral("b"), QString()}), 0);
    // The call came back while the mail program was still open.
    EXPECT_FALSE(QFile::exists(done));
}
