// How a PostgreSQL connection string becomes a libpq connection, and the
// words an operator gets when it fails. No server: the failures are ones a
// closed port or a bad string give on their own.
#include "data/connection/PgConnectError.h"
#include "data/connection/PgConnectOptions.h"
#include "data/values/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace zemt::data;

namespace {

// Every case starts with this prefix and adds its own keys after it.
const std::string kBase = "Provider=PostgreSQL;Integrated Security=SSPI;Initial Catalog=ZEMT;";

// The option pairs are put into a map, so when a key repeats, the last value wins.
std::map<std::string, std::string> optionsOf(const std::string& text) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : pgConnectOptions(ConnectionString(kBase + text)))
        out[key] = value;
    return out;
}

/// The message of the error that connecting with this string gives.
std::string connectError(const std::string& text) {
    // Any EADOError from makeProvider or connect becomes the result; "(connected)" means nothing
    // was thrown.
    try {
        makeProvider(kBase + text)->connect();
    } catch (const EADOError& e) {
        return e.what();
    }
    return "(connected)";
}

} // namespace

TEST(ConnectionPolicy, OverTheNetworkTheLinkIsEncryptedUnlessClearTextIsAsked) {
    struct Case {
        const char* keys;
        std::map<std::string, std::string> expected; // "" = must be absent
    };
    // A network host gets gssencmode require and sslmode disable. Encryption set to False gives
    // prefer for both, and a certificate authority gives sslmode verify-full. A socket path sets
    // neither, and a timeout on a network host adds tcp_user_timeout in milliseconds, 3 giving
    // 3000.
    const Case cases[] = {
        {"Data Source=db.office", {{"gssencmode", "require"}, {"sslmode", "disable"}}},
        {"Data Source=db.office;Use Encryption for Data=True",
         {{"gssencmode", "require"}, {"sslmode", "disable"}}},
        {"Data Source=db.office;use encryption for data=yes", {{"gssencmode", "require"}}},
        {"Data Source=db.office;Use Encryption for Data=False",
         {{"gssencmode", "prefer"}, {"sslmode", "prefer"}}},
        {"Data Source=db.office;Certificate Authority=/etc/office-ca.pem",
         {{"gssencmode", "prefer"},
          {"sslmode", "verify-full"},
          {"sslrootcert", "/etc/office-ca.pem"}}},
        {"Data Source=10.1.2.3;Port=5433",
         {{"host", "10.1.2.3"}, {"port", "5433"}, {"gssencmode", "require"}}},
        // A socket keeps libpq's own ways (peer authentication, no encryption to ask for).
        {"Data Source=/var/run/postgresql",
         {{"host", "/var/run/postgresql"}, {"gssencmode", ""}, {"sslmode", ""}}},
        {"Data Source=/var/run/postgresql;Use Encryption for Data=False", {{"gssencmode", ""}}},
        {"", {{"host", ""}, {"gssencmode", ""}, {"connect_timeout", "10"}}},
        {"Data Source=db.office;Connect Timeout=3",
         {{"connect_timeout", "3"}, {"tcp_user_timeout", "3000"}}},
        {"Data Source=/tmp;Connect Timeout=4",
         {{"connect_timeout", "4"}, {"tcp_user_timeout", ""}}},
    };
    // Every expected key is checked against the options built from that case's string.
    for (const Case& c : cases) {
        const auto options = optionsOf(c.keys);
        for (const auto& [key, value] : c.expected) {
            const auto found = options.find(key);
            // An empty expected value means the key must be absent.
            if (value.empty())
                EXPECT_EQ(found, options.end()) << c.keys << ": " << key;
            else
                EXPECT_EQ(found == options.end() ? "(absent)" : found->second, value)
                    << c.keys << ": " << key;
        }
    }
}

TEST(ConnectionPolicy, AValueTheStringCannotTakeIsRefusedBeforeAnyConnect) {
    struct Case {
        const char* keys;
        const char* named; // the key the message must name
    };
    // Any bad value for either key is refused, including a zero timeout, a unit suffix and a
    // number too large.
    const Case cases[] = {
        {"Data Source=127.0.0.1;Port=1;Use Encryption for Data=Maybe", "Use Encryption for Data"},
        {"Data Source=127.0.0.1;Port=1;Use Encryption for Data=", "Use Encryption for Data"},
        {"Data Source=/nowhere;Use Encryption for Data=Optional", "Use Encryption for Data"},
        {"Data Source=127.0.0.1;Port=1;Connect Timeout=soon", "Connect Timeout"},
        {"Data Source=127.0.0.1;Port=1;Connect Timeout=0", "Connect Timeout"},
        {"Data Source=127.0.0.1;Port=1;Connect Timeout=5s", "Connect Timeout"},
        {"Data Source=127.0.0.1;Port=1;Connect Timeout=99999999999", "Connect Timeout"},
    };
    for (const Case& c : cases) {
        // Port 1 has nothing listening, so a string that got past the check would fail with a
        // refused connection, and that message would name neither key.
        const std::string message = connectError(c.keys);
        EXPECT_NE(message.find(c.named), std::string::npos) << c.keys << " -> " << message;
        // The refusal must include the words "недопустимое значение" ("invalid value").
        EXPECT_NE(message.find("недопустимое значение"), std::string::npos) << message;
    }
}

TEST(ConnectionPolicy, ConnectFailuresTellTheOperatorWhatToDo) {
    // Through the provider: nothing listens on port 1, and ".invalid" never resolves.
    const auto start = std::chrono::steady_clock::now();
    const std::string refused = connectError("Data Source=127.0.0.1;Port=1;Connect Timeout=5");
    // rfind with position 0 returns 0 only when the message begins with the given text.
    EXPECT_EQ(refused.rfind("Сервер базы данных недоступен", 0), 0u) << refused;
    // libpq's own reason follows the words meant for the operator.
    EXPECT_NE(refused.find("Connection refused"), std::string::npos) << refused;
    const std::string unknown = connectError("Data Source=db.invalid;Connect Timeout=5");
    EXPECT_EQ(unknown.rfind("Имя сервера базы данных не найдено", 0), 0u) << unknown;
    EXPECT_NE(unknown.find("db.invalid"), std::string::npos) << unknown;
    // Both attempts have a 5-second timeout, so 30 seconds bounds the test even if the lookup is
    // slow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // libpq's and Kerberos' own words, as they come from a real network.
    struct Case {
        const char* raw;
        // The text the mapped message must begin with.
        const char* begins;
    };
    const Case cases[] = {
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: GSSAPI encryption "
         "required but was impossible (possibly no credential cache, no server support, or "
         "using a local socket)\n",
         "Нет входа в сеть (билета Kerberos)"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: could not initiate "
         "GSSAPI security context: Unspecified GSS failure.  Minor code may provide more "
         "information: Ticket expired\n",
         "Срок входа в сеть (билета Kerberos) истёк"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: server doesn't support "
         "GSSAPI encryption, but it was required\n",
         "Сервер не принимает шифрованных соединений"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"10.0.0.2\", user \"ivanova\", database \"ZEMT\", GSS encryption\n",
         "Сервер не принимает шифрованных соединений"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"10.0.0.2\", user \"ivanova\", database \"ZEMT\", no encryption\n",
         "Сервер не допускает соединение без шифрования и входа в сеть"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: timeout expired\n",
         "Сервер базы данных не ответил"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: could not initiate "
         "GSSAPI security context: Unspecified GSS failure.  Minor code may provide more "
         "information: Cannot contact any KDC for realm 'OFFICE.TEST'",
         "Сервер входа в сеть (KDC) не отвечает"},
        {"server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally\n\tbefore or while processing the request.\n",
         "Связь с сервером базы данных прервалась"},
        {"could not receive data from server: Connection timed out\n",
         "Связь с сервером базы данных прервалась"},
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: Connection timed out\n",
         "Сервер базы данных не ответил"},
        // Each way libpq tried is reported; the last one is why it gave up.
        {"connection to server at \"srv\" (10.0.0.1), port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"10.0.0.2\", user \"ivanova\", database \"ZEMT\", GSS encryption\n"
         "connection to server at \"srv\" (10.0.0.1), port 5432 failed: SSL error: certificate "
         "verify failed\n",
         "Сертификат сервера не подтверждён"},
    };
    for (const Case& c : cases) {
        // operatorConnectionMessage maps raw libpq or Kerberos text to a sentence the operator can
        // act on. When several attempts are reported, the last attempt decides.
        const std::string message = operatorConnectionMessage(c.raw);
        EXPECT_EQ(message.rfind(c.begins, 0), 0u) << c.raw << "\n -> " << message;
        // The mapped message is always a single line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    // What the operator cannot act on stays the server's own first line.
    EXPECT_EQ(operatorConnectionMessage("FATAL:  database \"ZEMT\" does not exist\nmore"),
              "FATAL:  database \"ZEMT\" does not exist");
}
