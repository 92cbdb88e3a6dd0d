#include "data/connection/PgConnectOptions.h"

#include "data/values/ErrorText.h"
#include "data/values/Names.h"

#include <charconv>

namespace zemt::data {

namespace {

constexpr int kDefaultConnectTimeout = 10;
constexpr int kLongestConnectTimeout = 3600;

bool encryptionWanted(const ConnectionString& settings) {
    if (!settings.has("Use Encryption for Data"))
        return true;
    const std::string value = settings.value("Use Encryption for Data");
    for (const char* yes : {"True", "Yes"})
        if (sameName(value, yes))
            return true;
    for (const char* no : {"False", "No"})
        if (sameName(value, no))
            return false;
    throwProviderError("Use Encryption for Data: недопустимое значение '" + value +
                       "' (допустимы True или False)");
}

std::string connectTimeout(const ConnectionString& settings) {
    if (!settings.has("Connect Timeout"))
        return std::to_string(kDefaultConnectTimeout);
    const std::string value = settings.value("Connect Timeout");
    int seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (ec != std::errc() || end != value.data() + value.size() || seconds < 1 ||
        seconds > kLongestConnectTimeout)
        throwProviderError("Connect Timeout: недопустимое значение '" + value +
                           "' (допустимо число секунд от 1 до " +
                           std::to_string(kLongestConnectTimeout) + ")");
    return value;
}

/// Over TCP: encrypted unless clear text was asked for. With a CA, TLS with
/// the certificate checked is enough when GSSAPI encryption cannot be had.
void addTransport(bool encrypt, const std::string& authority, PgConnectOptions& out) {
    if (!encrypt) {
        out.emplace_back("gssencmode", "prefer");
        out.emplace_back("sslmode", "prefer");
    } else if (authority.empty()) {
        out.emplace_back("gssencmode", "require");
        out.emplace_back("sslmode", "disable");
    } else {
        out.emplace_back("gssencmode", "prefer");
        out.emplace_back("sslmode", "verify-full");
        out.emplace_back("sslrootcert", authority);
    }
}

/// A link cut in the middle of an action fails that action once the server
/// has left what was sent unacknowledged for as long as a connect may take,
/// instead of leaving the window waiting for the system's own retries; an
/// idle link is probed so that a dead one is noticed before the next action.
void addLinkWatch(const std::string& timeoutSeconds, PgConnectOptions& out) {
    out.emplace_back("keepalives", "1");
    out.emplace_back("keepalives_idle", "60");
    out.emplace_back("keepalives_interval", "5");
    out.emplace_back("keepalives_count", "3");
    out.emplace_back("tcp_user_timeout", std::to_string(std::stoi(timeoutSeconds) * 1000));
}

} // namespace

bool isSocketSource(const std::string& dataSource) {
    return dataSource.empty() || dataSource.front() == '/' || dataSource.front() == '@';
}

PgConnectOptions pgConnectOptions(const ConnectionString& settings) {
    PgConnectOptions out;
    auto add = [&](const char* key, const std::string& value) {
        if (!value.empty())
            out.emplace_back(key, value);
    };
    const std::string host = settings.value("Data Source");
    add("host", host);
    add("port", settings.value("Port"));
    add("dbname", settings.value("Initial Catalog"));
    add("user", settings.value("User ID"));
    add("password", settings.value("Password"));
    // Checked on a socket too, so that a mistyped value never waits for the
    // day the catalog moves to a server.
    const bool encrypt = encryptionWanted(settings);
    const std::string timeout = connectTimeout(settings);
    out.emplace_back("connect_timeout", timeout);
    if (!isSocketSource(host)) {
        addTransport(encrypt, settings.value("Certificate Authority"), out);
        addLinkWatch(timeout, out);
    }
    return out;
}

} // namespace zemt::data
