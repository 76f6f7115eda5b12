// Where a conference's broker is, and how one is let in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Read from
///
///     mqtt://[USER[:PASSWORD]@]HOST[:PORT][/CONFERENCE]     not encrypted, port 1883
///     mqtts://[USER[:PASSWORD]@]HOST[:PORT][/CONFERENCE]    TLS, port 8883
///     mqtt+psk://USER:KEY@HOST[:PORT][/CONFERENCE]          TLS by a shared key, port 8883
///
/// USER and PASSWORD may have %XX for a byte. KEY is in hexadecimal digits.
struct QD_Broker_Url {
    enum Scheme { PLAIN, TLS, SHARED_KEY };

    Scheme scheme = PLAIN;
    std::string host; // a name or an IPv4 address
    uint16_t port = 1883;
    std::string user;     // "": none
    std::string password; // or the key
    std::string conference = "conference";
    std::string ca_file; // TLS: certificates to trust; "": those of the system

    /// Returns "" or what is wrong, a sentence; `url` is of no use then.
    static std::string parse(std::string_view text, QD_Broker_Url& url);

    /// Names another conference. Returns "" or what is wrong, a sentence.
    std::string set_conference(std::string_view name);

    /// What is wrong with user and password, once the password is there from
    /// wherever it comes; "" if nothing is.
    std::string secret_trouble() const;

    /// The URL, with the password: what parse() reads.
    std::string text() const;

    /// The topic below which the conference's records lie, with the slash behind it.
    std::string topic() const { return "quendal/1/" + conference + "/m/"; }

    /// "HOST:PORT"
    std::string place() const { return host + ":" + std::to_string(port); }
};

/// Puts stars in the place of a password in a URL, as in a program's own arguments.
void qd_hide_password(char* url);
