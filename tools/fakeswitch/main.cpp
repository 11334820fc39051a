// kestrel-fakeswitch: a stand-in telephone switch on 127.0.0.1 for trying the switch control
// and the application server by hand. Commands on standard input script the lines.

#include "FakeSwitch.h"
#include "SwitchPacket.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

namespace {

// Also serves as the reply to unknown or incomplete commands, for which runCommand has no message
// of its own.
void printHelp(QTextStream& out)
{
    out << "commands:\n"
           "  ring <line> <caller phone> [trunk]   an outside call rings an extension\n"
           "  answer <line>                        the extension answers\n"
           "  hangup <line>                        the extension (and its party) hang up\n"
           "  state <line> <state>                 report any line state (0..255)\n"
           "  udp <line> <status>                  broadcast a short line state over UDP\n"
           "  linktest                             send one link test now\n"
           "  drop                                 close every control connection\n"
           "  lines                                list the lines\n"
           "  help, quit\n";
    out.flush();
}

// Each branch checks the command word together with the number of words, so "ring 3" without a
// caller phone matches none of them and ends in the help text. An empty line does nothing.
void runCommand(FakeSwitch& sw, const QString& commandLine, QTextStream& out)
{
    // simplified turns tabs and repeated blanks into single spaces, so word positions are stable.
    // A phone number must be typed without blanks: in "ring 1 555 2" the 2 is the trunk.
    const QStringList w = commandLine.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    const QString cmd = w.first().toLower();
    auto arg = [&w](int i) { return i < w.size() ? w.at(i) : QString(); };
    auto id = [&](int i) { return static_cast<qint16>(arg(i).toInt()); };
    if (cmd == "ring" && w.size() >= 3)
        sw.ringLine(id(1), arg(2), w.size() > 3 ? id(3) : qint16(-1));
    else if (cmd == "answer" && w.size() >= 2)
        sw.answerLine(id(1));
    else if (cmd == "hangup" && w.size() >= 2)
        sw.hangUpLine(id(1));
    else if (cmd == "state" && w.size() >= 3)
        sw.setLineState(id(1), static_cast<quint8>(arg(2).toInt()));
    else if (cmd == "udp" && w.size() >= 3)
        sw.broadcastShortState(id(1), id(2));
    else if (cmd == "linktest")
        sw.sendLinkTest();
    else if (cmd == "drop")
        sw.dropConnections();
    else if (cmd == "lines") {
        // lines() returns a copy sorted by line id, because the switch keeps its lines in a QMap.
        // The state is an unsigned byte, which promotes to int and so prints as a number, not a
        // character.
        for (const FakeLine& l : sw.lines())
            out << "line " << l.id << " type " << l.userType << " phone " << l.phone << " state "
                << l.state << " party " << l.partyId << ' ' << l.partyPhone << '\n';
    } else if (cmd == "quit" || cmd == "exit")
        QCoreApplication::quit();
    else
        printHelp(out);
    // Without the flush the answer could stay in the stream's buffer while the event loop waits
    // for the next command.
    out.flush();
}

} // namespace

// Sets up accounts, login types and lines before listening, so the first client already finds them
// all. Returns 2 for a malformed account, 1 when the port cannot be opened, and otherwise the
// event loop's exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-fakeswitch"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A stand-in telephone switch on 127.0.0.1 for the switch control."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (5003)."),
                                  QStringLiteral("port"), QStringLiteral("5003"));
    QCommandLineOption udpOption(QStringLiteral("udp-port"),
                                 QStringLiteral("UDP port the broadcasts go to (5009)."),
                                 QStringLiteral("port"), QStringLiteral("5009"));
    QCommandLineOption accountOption(
        QStringLiteral("account"),
        QStringLiteral("A login the switch knows (repeatable; without one any login is taken)."),
        QStringLiteral("user:password"));
    QCommandLineOption loginTypeOption(
        QStringLiteral("login-type"),
        QStringLiteral("A login sub-type the switch knows (repeatable; default: all)."),
        QStringLiteral("n"));
    QCommandLineOption extOption(QStringLiteral("extensions"),
                                 QStringLiteral("Number of extensions, lines 1.. (8)."),
                                 QStringLiteral("n"), QStringLiteral("8"));
    QCommandLineOption firstPhoneOption(QStringLiteral("first-phone"),
                                        QStringLiteral("Number of the first extension (8001)."),
                                        QStringLiteral("phone"), QStringLiteral("8001"));
    QCommandLineOption trunkOption(QStringLiteral("trunks"),
                                   QStringLiteral("Number of trunk lines after them (2)."),
                                   QStringLiteral("n"), QStringLiteral("2"));
    QCommandLineOption linkTestOption(QStringLiteral("link-test"),
                                      QStringLiteral("Link-test period in ms, 0 off (20000)."),
                                      QStringLiteral("ms"), QStringLiteral("20000"));
    parser.addOptions({portOption, udpOption, accountOption, loginTypeOption, extOption,
                       firstPhoneOption, trunkOption, linkTestOption});
    // Ends the program itself for --help or an unknown option. Option values are not checked here;
    // the number conversions below turn text that is not a number into 0.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Declared after app, out and parser so that it is destroyed before them; the handlers
    // connected below hold references to out and parser.
    FakeSwitch sw;
    for (const QString& account : parser.values(accountOption)) {
        const qsizetype colon = account.indexOf(QLatin1Char(':'));
        // Rejects a missing colon (-1) and an empty user name (0). Only the first colon splits, so
        // "bob:a:b" gives user bob with password "a:b", and "bob:" gives an empty password.
        if (colon <= 0) {
            err << "--account wants user:password, not " << account << '\n';
            return 2;
        }
        sw.addAccount(account.left(colon), account.mid(colon + 1));
    }
    if (parser.values(accountOption).isEmpty()) {
        err << "no --account given: any user name and password may log in\n";
        // Flushed by hand because the program keeps running; on the early returns the stream's
        // destructor writes the message.
        err.flush();
        sw.setOpenLogin(true);
    }
    QSet<qint16> types;
    for (const QString& t : parser.values(loginTypeOption))
        types.insert(static_cast<qint16>(t.toInt()));
    sw.setAcceptedLoginTypes(types);

    const int extensions = parser.value(extOption).toInt();
    // 64 bits, because an 11-digit phone number does not fit in an int.
    const qlonglong firstPhone = parser.value(firstPhoneOption).toLongLong();
    for (int i = 0; i < extensions; ++i)
        sw.addExtension(static_cast<qint16>(i + 1), QString::number(firstPhone + i),
                        QStringLiteral("分机%1").arg(i + 1));
    const int trunks = parser.value(trunkOption).toInt();
    // Trunk ids follow directly after the extensions: with 8 extensions and 2 trunks they are 9
    // and 10.
    for (int i = 0; i < trunks; ++i)
        sw.addTrunk(static_cast<qint16>(extensions + 1 + i));
    sw.setUdpTargetPort(static_cast<quint16>(parser.value(udpOption).toUInt()));

    // Port 0 lets the system pick a free port, which is why the start message prints sw.port() and
    // not the option's value.
    if (!sw.listen(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        err << "cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // The link-test period is set at login, not at start-up, and set again at each further login.
    QObject::connect(&sw, &FakeSwitch::loggedIn, &sw,
                     [&sw, &out, &parser, &linkTestOption](const QString& user) {
                         out << "logged in: " << user << '\n';
                         out.flush();
                         sw.setLinkTestInterval(parser.value(linkTestOption).toInt());
                     });
    QObject::connect(&sw, &FakeSwitch::requestReceived, &sw, [&out](const QByteArray& frame) {
        out << "request typeCode=" << SwitchPacket::typeCode(frame)
            << " sub=" << SwitchPacket::subTypeCode(frame)
            << " line=" << SwitchPacket::lineId(frame) << '\n';
        out.flush();
    });
    out << "fake switch on 127.0.0.1:" << sw.port()
        << ", UDP broadcasts to 127.0.0.1:" << sw.udpTargetPort() << '\n';
    printHelp(out);

    // Lets the event loop wait for typed commands and network traffic together; a blocking read
    // here would stop the switch from answering its clients.
    QSocketNotifier stdinNotifier(fileno(stdin), QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &sw, [&] {
        QString line;
        // At end of input the descriptor stays readable, so the notifier would keep firing without
        // pause. It is switched off, and the switch goes on serving clients without a console.
        if (!in.readLineInto(&line)) {
            stdinNotifier.setEnabled(false);
            return;
        }
        runCommand(sw, line, out);
    });
    return app.exec();
}
