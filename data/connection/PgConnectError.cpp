#include "data/connection/PgConnectError.h"

#include <array>
#include <initializer_list>

namespace zemt::data {

namespace {

struct KnownFault {
    std::initializer_list<const char*> signs; // any of them, as libpq or Kerberos words it
    const char* advice;
};

// The first match wins: an expired ticket also reads as "no credentials", a
// link lost while waiting for an answer as a connect that timed out.
const std::array<KnownFault, 11> kFaults{{
    {{"Ticket expired", "credential has expired", "Credentials have expired"},
     "Срок входа в сеть (билета Kerberos) истёк. Войдите в сеть заново (kinit) и повторите"},
    {{"No Kerberos credentials available", "No credentials cache found",
      "GSSAPI encryption required but was impossible", "No credentials were supplied"},
     "Нет входа в сеть (билета Kerberos) или он просрочен. Войдите в сеть (kinit) и повторите"},
    {{"Cannot contact any KDC", "Cannot find KDC"},
     "Сервер входа в сеть (KDC) не отвечает. Проверьте связь с ним или обратитесь к "
     "администратору"},
    {{"Server not found in Kerberos database"},
     "Сервер базы данных не зарегистрирован в области Kerberos. Обратитесь к администратору"},
    {{"certificate verify failed", "server certificate for", "root certificate file"},
     "Сертификат сервера не подтверждён сертификатом организации. Обратитесь к "
     "администратору"},
    {{"server doesn't support GSSAPI encryption", "server does not support SSL", "GSS encryption",
      "SSL encryption"},
     "Сервер не принимает шифрованных соединений, а записи по сети открытым текстом не "
     "передаются. Обратитесь к администратору сервера"},
    // Asked for clear text (or over a socket) and turned away.
    {{"no encryption"},
     "Сервер не допускает соединение без шифрования и входа в сеть (билета Kerberos). Войдите "
     "в сеть (kinit) и повторите; если не поможет, обратитесь к администратору сервера"},
    {{"could not translate host name"},
     "Имя сервера базы данных не найдено. Проверьте имя сервера в настройке программы"},
    {{"server closed the connection unexpectedly", "could not receive data from server",
      "could not send data to server", "no connection to the server", "terminating connection"},
     "Связь с сервером базы данных прервалась. Повторите действие: программа соединится "
     "заново"},
    {{"timeout expired", "Connection timed out"},
     "Сервер базы данных не ответил за время ожидания. Проверьте связь "
     "с сервером и повторите"},
    {{"Connection refused", "No route to host", "Network is unreachable"},
     "Сервер базы данных недоступен. Проверьте, что он запущен и связь с ним есть, и "
     "повторите"},
}};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

/// The lines of libpq's text as one, without its trailing blanks.
std::string oneLine(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        const auto from = line.find_first_not_of(" \t");
        if (from != std::string::npos)
            out += (out.empty() ? "" : " ") + line.substr(from);
        start = end + 1;
    }
    return out;
}

const KnownFault* faultIn(const std::string& text) {
    for (const KnownFault& fault : kFaults)
        for (const char* sign : fault.signs)
            if (text.find(sign) != std::string::npos)
                return &fault;
    return nullptr;
}

} // namespace

std::string operatorConnectionMessage(const std::string& libpqMessage) {
    // libpq tries one way after another (GSSAPI encryption, then TLS, ...) and
    // reports every attempt; the last one says why the connection was given up.
    const auto last = libpqMessage.rfind("connection to server");
    const KnownFault* fault =
        last == std::string::npos ? nullptr : faultIn(libpqMessage.substr(last));
    if (!fault)
        fault = faultIn(libpqMessage);
    if (!fault)
        return firstLine(libpqMessage);
    return std::string(fault->advice) + ". Подробности: " + oneLine(libpqMessage);
}

} // namespace zemt::data
