/*
 * Turns the argument list into Options, or into one error message that names the flag at fault.
 * Two tables drive parseCommandLine: switches that set a bool, and flags whose handler checks and
 * stores the argument after them. Handlers return an error text, empty on success, and the first
 * error ends the parse. Rules that tie flags together run after the loop, so the order of flags
 * does not matter to them, and checkOptions has the last word on headless runs.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

namespace app {
namespace {

// Keeps overflow apart from text that is no number, so callers can answer a huge value with the
// limit instead of asking for a number. The sign of the overflow matters too: only TooBig is
// reported against a maximum.
enum class Parsed { Number, NotANumber, TooSmall, TooBig };

// Reads `text` as a whole number of type T. One too big (or too negative) for T is out of range, which is
// not the same fault as no number at all.
template <class T>
Parsed number(const std::string& text, T& value) {
    // from_chars skips no leading space, takes no plus sign, and accepts a minus only when T is
    // signed. On failure it leaves `value` as it was.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used: "12x" stops at the x and is no number. This comes before the
    // range test, so a huge number with letters after it is no number either, and empty text
    // returns here, before text[0] is read below.
    if (end != text.data() + text.size() || ec == std::errc::invalid_argument) return Parsed::NotANumber;
    if (ec == std::errc::result_out_of_range) return text[0] == '-' ? Parsed::TooSmall : Parsed::TooBig;
    return Parsed::Number;
}

}  // namespace

std::string usage() {
    // The frame limit is put in from the constant that also bounds --at-frame in the parser, so
    // the help shows 36000 for as long as the parser enforces it.
    return "usage: slowshot [options]\n"
           "  --data-dir DIR                  where the save, analytics and log live\n"
           "  --content DIR                   content root\n"
           "  --seed N                        seed every random choice\n"
           "  --headless                      no window, no audio device, 1/60 s per frame, as fast as "
           "possible;\n"
           "                                  needs --autoplay or --screenshot\n"
           "  --autoplay                      the built-in player: starts levels, taps when the shot would "
           "hit,\n"
           "                                  continues after a win, retries after a loss\n"
           "  --autoplay=human                the built-in player as a person plays: only what is on "
           "screen,\n"
           "                                  a reaction time (about 0.25 s, drawn from --seed) after the\n"
           "                                  sight comes onto a target, now and then late on a narrow one\n"
           "  --levels N                      stop after N level attempts (headless: needs --autoplay; a\n"
           "                                  headless run without --levels stops after ten minutes of "
           "game)\n"
           "  --level L                       store L as the current level first\n"
           "  --report FILE                   JSON report, one entry per attempt\n"
           "  --screenshot FILE [--at-frame N]  save a PNG of frame N (default 1, the first; at most " +
           std::to_string(kHeadlessFrameLimit) +
           ", ten\n"
           "                                  minutes) and exit, printing FILE; without --autoplay the "
           "frame\n"
           "                                  shows the home menu\n"
           "  --render-level L --out FILE     PNG of the assembled course of level L\n"
           "  --print-prefs                   print every stored preference as JSON and exit\n"
           "  --validate-content              check all content, list every problem, exit non-zero on any\n"
           "  --debug-overlay                 show the debug text and frame rate\n"
           "  --help                          this text\n"
           "A value may not start with \"--\" (write ./--name for a file of that name). FILE is replaced "
           "whole\n"
           "or left as it was. SIGINT or SIGTERM ends a run after the frame under way, with the progress "
           "saved\n"
           "and the report written.\n"
           "Exit status: 0 done; 1 failed (a message says why); 2 bad command line; 130 stopped by SIGINT,\n"
           "143 by SIGTERM.\n";
}

// Only a headless run without the built-in player can be refused here, and --help lifts even that.
// The attempt count is tested first, so --headless --levels 3 is refused even when a screenshot is
// asked for.
std::string checkOptions(const Options& o) {
    if (!o.headless || o.autoplay || o.help) return {};
    if (o.levels) return "--levels needs --autoplay with --headless: nothing else starts a level";
    if (o.screenshotFile.empty() && !o.printPrefs && !o.validateContent && !o.renderLevel)
        return "--headless has nothing to do: add --autoplay to play levels, or --screenshot FILE to save a "
               "frame";
    return {};
}

// Options are handed out only when no error was found, so a caller never sees a half-filled set. A
// valued flag given twice keeps its last value.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    Options o;
    ParseResult result;
    bool atFrameGiven = false, outGiven = false;
    using Taker = std::function<std::string(const std::string&)>;  // returns an error, or ""
    // The handler writes straight into the field it was made for, so it may only be called while
    // `o` is alive; the tables holding these handlers are local to this function, as `o` is.
    auto text = [](std::string& field) -> Taker {
        return [&field](const std::string& v) -> std::string {
            if (v.empty()) return "needs a non-empty value";
            field = v;
            return {};
        };
    };
    // A whole number from `minimum` to `maximum`, handed to `setter`.
    auto whole = [](auto setter, int minimum, int maximum, const char* why = "") -> Taker {
        return [setter, minimum, maximum, why](const std::string& v) -> std::string {
            int n = 0;
            Parsed parsed = number(v, n);
            // Too big for an int and too big for the flag give the same message: for --at-frame,
            // both 40000 and 99999999999 are answered with "at most 36000".
            if (parsed == Parsed::TooBig || (parsed == Parsed::Number && n > maximum))
                return v + " is out of range: at most " + std::to_string(maximum) + why;
            // Everything else that fails ends here: "abc", 0 where the minimum is 1, and
            // negatives, even those too negative for an int.
            if (parsed != Parsed::Number || n < minimum)
                return "expects a whole number of at least " + std::to_string(minimum) + ", got '" + v + "'";
            setter(n);
            return {};
        };
    };
    // With this maximum the comparison against it can never fail; a larger number is caught as
    // TooBig by the conversion itself.
    constexpr int kMost = std::numeric_limits<int>::max();
    const std::map<std::string, Taker> valued = {
        {"--data-dir", text(o.dataDir)},
        {"--content", text(o.contentDir)},
        {"--seed",
         [&o](const std::string& v) -> std::string {
             // Being unsigned, the type makes "-1" fail as no number, which leads to the
             // non-negative message below.
             unsigned long long n = 0;
             Parsed parsed = number(v, n);
             if (parsed == Parsed::TooBig)
                 return v + " is out of range: at most " +
                        std::to_string(std::numeric_limits<unsigned long long>::max());
             if (parsed != Parsed::Number) return "expects a non-negative whole number, got '" + v + "'";
             o.seed = n;
             return {};
         }},
        {"--levels", whole([&o](int n) { o.levels = n; }, 1, kMost)},
        {"--level", whole([&o](int n) { o.level = n; }, 1, kMost)},
        {"--report", text(o.reportFile)},
        {"--screenshot", text(o.screenshotFile)},
        {"--at-frame", whole(
                           [&o, &atFrameGiven](int n) {
                               o.atFrame = n;
                               // atFrame already holds 1 by default, so its value cannot tell
                               // whether the flag was given; the check after the loop needs this.
                               atFrameGiven = true;
                           },
                           1, kHeadlessFrameLimit, " (ten minutes at 60 frames a second)")},
        {"--render-level", whole([&o](int n) { o.renderLevel = n; }, 1, kMost)},
        {"--out",
         [&](const std::string& v) {
             outGiven = true;
             return text(o.outFile)(v);
         }},
    };
    const std::map<std::string, bool*> switches = {
        {"--headless", &o.headless},          {"--autoplay", &o.autoplay},
        {"--print-prefs", &o.printPrefs},     {"--validate-content", &o.validateContent},
        {"--debug-overlay", &o.debugOverlay}, {"--help", &o.help},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // This reference stays on the flag when `i` moves on to the value, so the messages below
        // still name the flag.
        const std::string& a = args[i];
        // Switches match by their full text, so "--headless=1" is not found here and ends as an
        // unknown option.
        if (auto s = switches.find(a); s != switches.end()) {
            *s->second = true;
            continue;
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. An empty player name after the equals sign is refused like any other
        // unknown one.
        if (a.rfind("--autoplay=", 0) == 0) {
            std::string player = a.substr(std::string_view("--autoplay=").size());
            if (player != "human") {
                result.error = "--autoplay=" + player + ": no such player; --autoplay plays perfectly, " +
                               "--autoplay=human as a person does";
                return result;
            }
            // Setting both lets code that asks only whether the built-in player runs, such as
            // checkOptions, ignore which kind it is. A plain --autoplay later on does not clear
            // the human choice.
            o.autoplay = o.humanPlayer = true;
            continue;
        }
        auto v = valued.find(a);
        if (v == valued.end()) {
            result.error = "unknown option '" + a + "'";
            return result;
        }
        if (i + 1 >= args.size()) {
            result.error = a + " needs a value";
            return result;
        }
        // Only a double dash is refused: "-5" goes on to the handler, which answers with the range
        // it expects.
        if (args[i + 1].rfind("--", 0) == 0) {
            result.error = a + " needs a value, but '" + args[i + 1] + "' is a flag";
            return result;
        }
        // Stepping `i` here consumes the value, so the loop does not go on to read it as an
        // option.
        if (std::string problem = v->second(args[++i]); !problem.empty()) {
            result.error = a + " " + problem;
            return result;
        }
    }
    // --at-frame and --out mean nothing without their partner flag, and --render-level has nowhere
    // to write without --out. Only the first broken rule is reported.
    if (atFrameGiven && o.screenshotFile.empty())
        result.error = "--at-frame needs --screenshot";
    else if (o.renderLevel && !outGiven)
        result.error = "--render-level needs --out FILE";
    else if (outGiven && !o.renderLevel)
        result.error = "--out needs --render-level";
    else
        result.error = checkOptions(o);
    if (result.error.empty()) result.options = o;
    return result;
}

}  // namespace app
