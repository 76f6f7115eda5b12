#include "conference/base/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>

const char* const QD_HELP =
    R"(usage: quendal-conference run [OPTION]... NAME[@ADDRESS]... [-- TOOLKIT OPTION...]
       quendal-conference demo [OPTION]... [-- TOOLKIT OPTION...]
       quendal-conference join [OPTION]... [CONFERENCE] --broker URL [-- TOOLKIT OPTION...]
       quendal-conference host [OPTION]... [CONFERENCE] [-- TOOLKIT OPTION...]
       quendal-conference --help

Holds a conference of several members: on this machine (run, demo), where each
member is one quendal client with an address 127.x.y.z, a home and a current
directory of its own; or across machines (join, host), where each member is one
machine's client. The conference tells every client who is there.

run     Starts a client for each NAME and ends when the last one has left. An
        ADDRESS is chosen from 127.0.0.2 on unless it is given. While it runs it
        takes commands on its standard input:
            join NAME[@ADDRESS]   add a member
            leave NAME            end a member's client
            list                  show the members
            end                   end the conference (as Ctrl-C does)
demo    Starts members who each say something of their own. After some seconds
        it ends and prints what each member sent and received, and how well
        each voice was heard. The status is 0 if everybody heard everybody.
join    Takes part in the CONFERENCE across machines. Who is in it is known by
        records on an MQTT broker; sound and pictures go straight from member to
        member. Ends when the client ends. Takes the commands list and end. URL:
            mqtt://[USER@]HOST[:PORT][/CONFERENCE]     not encrypted, port 1883
            mqtts://[USER@]HOST[:PORT][/CONFERENCE]    TLS, port 8883
            mqtt+psk://USER:KEY@HOST[:PORT][/CONFERENCE]
                                                       TLS by a key, see host
        The URL's CONFERENCE ("conference") serves where none is named. A password
        may follow USER after a colon, but is better kept in a file.
host    Starts a broker of its own (the program mosquitto) for the CONFERENCE,
        prints the line by which others join it, and takes part. The line has
        a fresh key in it, which lets in and encrypts: give it to nobody else.
        The broker stays until Ctrl-C, also when its host has left.

Options:
  --broker URL         join: where the conference is
  --name NAME          join, host: what the others call you (your login name)
  --broker-only        host: for others, without taking part
  --password-file FILE join: the password, the first line of a file
  --ca FILE            join: the certificates to trust (those of the system)
  --port PORT          host: where the broker listens (8883, or any if that is
                       taken)
  --unannounced        run: clients that are told of nobody, for people who call
                       one another: press Call, type the other's address as
                       "has joined" and "list" tell it
  --members N          demo: how many members, 2 to 8 (3)
  --seconds S          demo: how long (15); 0: live, until you leave: the first
                       member is heard on this machine's loudspeaker and nothing
                       is recorded
  --screen WxH         demo: lays the windows out on a screen of this size
                       (1280x1024)
  --before-end COMMAND demo: runs a shell command before the clients end, say to
                       take a picture of the screen
  --dir DIR            where to keep the members' directories NAME, each with the
                       client's output in log.txt (a new directory under /tmp);
                       join, host: this member's directory itself
                       The demo takes each voice from DIR/voices/NAME.wav (mono,
                       8000 Hz, 16 bits; a tune where there is none) and leaves
                       what was heard in DIR/heard/NAME-hears-OTHER.wav.
  --client PATH        the client's program (quendal beside this program)
  -- TOOLKIT OPTION... passed on to every client, say -- -xrm '*showStatistics: True'

A second Ctrl-C does not wait for clients that take their time to end.

Environment, passed on to the clients:
  DISPLAY              where their windows are shown
  QD_MIC               microphone: pulse[:SOURCE], silence, tone:HZ, file:X.wav
  QD_SPEAKER           loudspeaker: pulse[:SINK], null, file:DIR
  QD_CAMERA            camera: v4l2:DEVICE, file:CLIP, screen[:DISPLAY], testcard
  QD_LOCAL_ADDRESS     join, host: this member's address, if it is not to be the
                       machine's own
  HOME and QD_LOCAL_ADDRESS are set for each client on one machine, QD_CALLS=none
  for all that are told of members (only the others can call); the demo sets
  QD_MIC and QD_SPEAKER, and QD_CAMERA unless you do.
  QD_BROKER_PASSWORD is the password of join and is not passed on.

Example: three people, no hardware needed, and a fourth who comes later:
  QD_MIC=tone:440 QD_SPEAKER=null quendal-conference run anna bernt chiara
  join dmitri
Two people who call one another: in Anna's window press Call, type 127.0.0.3:
  quendal-conference run --unannounced anna@127.0.0.2 bernt@127.0.0.3
)";

namespace {

constexpr int MAX_DEMO_MEMBERS = 8; // as many as there are names for them
constexpr int MAX_SECONDS = 3600;   // a voice's recording is read back as a whole
constexpr int MAX_SCREEN = 32767;

/// Reads a whole number from `low` to `high`.
bool number(std::string_view text, int low, int high, int& value)
{
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size() || read < low || read > high)
        return false;
    value = read;
    return true;
}

bool screen(std::string_view text, QD_Command_Line& line)
{
    const size_t x = text.find('x');
    return x != std::string_view::npos
        && number(text.substr(0, x), 1, MAX_SCREEN, line.screen_width)
        && number(text.substr(x + 1), 1, MAX_SCREEN, line.screen_height);
}

bool text(std::string_view value, std::string& to)
{
    to = value;
    return !to.empty();
}

constexpr unsigned RUN = 1U << QD_Command_Line::RUN;
constexpr unsigned DEMO = 1U << QD_Command_Line::DEMO;
constexpr unsigned JOIN = 1U << QD_Command_Line::JOIN;
constexpr unsigned HOST = 1U << QD_Command_Line::HOST;

struct Option {
    std::string_view name;
    bool has_value;
    unsigned modes; // those that it makes sense for, as bits
    bool (*set)(std::string_view value, QD_Command_Line& line);
};

constexpr Option OPTION_TABLE[] = {
    {"--unannounced", false, RUN,
        [](std::string_view, QD_Command_Line& line) { return !(line.announced = false); }},
    {"--members", true, DEMO,
        [](std::string_view v, QD_Command_Line& line) {
            return number(v, 2, MAX_DEMO_MEMBERS, line.count);
        }},
    {"--seconds", true, DEMO,
        [](std::string_view v, QD_Command_Line& line) {
            return number(v, 0, MAX_SECONDS, line.seconds);
        }},
    {"--screen", true, DEMO, screen},
    {"--before-end", true, DEMO,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.before_end); }},
    {"--dir", true, RUN | DEMO | JOIN | HOST,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.directory); }},
    {"--client", true, RUN | DEMO | JOIN | HOST,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.client); }},
    {"--name", true, JOIN | HOST,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.name); }},
    {"--broker-only", false, HOST,
        [](std::string_view, QD_Command_Line& line) { return !(line.takes_part = false); }},
    {"--broker", true, JOIN,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.broker); }},
    {"--password-file", true, JOIN,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.password_file); }},
    {"--ca", true, JOIN,
        [](std::string_view v, QD_Command_Line& line) { return text(v, line.ca_file); }},
    {"--port", true, HOST,
        [](std::string_view v, QD_Command_Line& line) { return number(v, 1, 65535, line.port); }},
};

struct Command {
    std::string_view name;
    QD_Command_Line::Mode mode;
};

constexpr Command COMMAND_TABLE[] = {
    {"run", QD_Command_Line::RUN},
    {"demo", QD_Command_Line::DEMO},
    {"join", QD_Command_Line::JOIN},
    {"host", QD_Command_Line::HOST},
    {"help", QD_Command_Line::HELP},
    {"--help", QD_Command_Line::HELP},
    {"-h", QD_Command_Line::HELP},
};

/// What a command cannot do without, and has not; "" if it has all.
std::string missing(const QD_Command_Line& line)
{
    const size_t members = line.members.size();
    switch (line.mode) {
    case QD_Command_Line::RUN:
        return members == 0 ? "name at least one member" : "";
    case QD_Command_Line::DEMO:
        return members != 0 ? "the demo names its members itself" : "";
    case QD_Command_Line::JOIN:
        return line.broker.empty() ? "say where the conference is: --broker URL" : "";
    case QD_Command_Line::HOST:
    case QD_Command_Line::HELP:
        break;
    }
    return "";
}

/// Reads the option at arguments[at] and moves `at` to its last argument.
std::string read_option(std::span<const char* const> arguments, size_t& at, QD_Command_Line& line)
{
    const std::string_view given = arguments[at];
    const std::string_view name = given.substr(0, given.find('='));
    for (const Option& option : OPTION_TABLE) {
        if (option.name != name)
            continue;
        if ((option.modes & 1U << line.mode) == 0)
            return std::string(name) + " is not an option of this command";
        const bool attached = name.size() < given.size();
        if (attached && !option.has_value)
            return std::string(name) + " takes no value";
        std::string_view value;
        if (attached)
            value = given.substr(name.size() + 1);
        else if (option.has_value && at + 1 < arguments.size())
            value = arguments[++at];
        else if (option.has_value)
            return std::string(name) + " needs a value";
        return option.set(value, line)
            ? ""
            : std::string(name) + " cannot be \"" + std::string(value) + "\"";
    }
    return "there is no option " + std::string(name);
}

}

std::string qd_parse_command_line(std::span<const char* const> arguments, QD_Command_Line& line)
{
    if (arguments.empty())
        return "say what to do: run, demo, join, host or --help";
    const auto* command = std::find_if(std::begin(COMMAND_TABLE), std::end(COMMAND_TABLE),
        [&](const Command& known) { return known.name == arguments[0]; });
    if (command == std::end(COMMAND_TABLE))
        return "there is no command \"" + std::string(arguments[0]) + "\"";
    line.mode = command->mode;

    for (size_t i = 1; i < arguments.size() && line.mode != QD_Command_Line::HELP; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.mode = QD_Command_Line::HELP;
        } else if (argument == "--") {
            line.options.assign(arguments.begin() + static_cast<ptrdiff_t>(i) + 1, arguments.end());
            break;
        } else if (argument.starts_with("-")) {
            if (std::string trouble = read_option(arguments, i, line); !trouble.empty())
                return trouble;
        } else if (line.mode != QD_Command_Line::JOIN && line.mode != QD_Command_Line::HOST) {
            line.members.emplace_back(argument);
        } else if (line.conference.empty() && !argument.empty()) {
            line.conference = argument;
        } else {
            return "name one conference; --name says what you are called";
        }
    }
    return missing(line);
}
