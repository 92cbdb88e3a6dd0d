#pragma once
// What a PostgreSQL connection string asks of libpq: where to connect, as
// whom, and how the link is protected. Over TCP the records cross the office
// network, so the link is encrypted unless the string asks for clear text.
#include "data/connection/Provider.h"

#include <string>
#include <utility>
#include <vector>

namespace zemt::data {

/// libpq connection keywords and their values, in the order given.
using PgConnectOptions = std::vector<std::pair<std::string, std::string>>;

/// The libpq keywords for a connection string. Keys of the string:
///   Data Source        host name (TCP) or Unix-socket folder (starts with '/' or '@')
///   Port, Initial Catalog, User ID, Password
///   Use Encryption for Data   True (default) or False; over TCP, True means
///                             GSSAPI encryption, or TLS when a CA is named
///   Certificate Authority     the office CA's certificate file: TLS with the
///                             server's certificate and host name verified
///   Connect Timeout           seconds to wait for the server (default 10)
/// Throws EADOError on a value it cannot take.
PgConnectOptions pgConnectOptions(const ConnectionString& settings);

/// True when Data Source names a Unix-socket folder (or nothing: libpq's default socket).
bool isSocketSource(const std::string& dataSource);

} // namespace zemt::data
