// The field test's console: a prompt or a result goes out a line at a time,
// and what the tester types comes in a line at a time, never waited for, so
// that the polls go on while a step waits for hands or an answer. The check
// program has its own console; a test plays the tester through one of its own.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

class TesterConsole {
public:
    virtual ~TesterConsole() = default;

    virtual void Say(const std::string& line) = 0;
    // The next line typed, without its line end, if one waits.
    virtual std::optional<std::string> TakeLine() = 0;
    // Standard input is closed or at its end, and no line waits: nobody to ask.
    virtual bool Closed() = 0;
};

// Lines out on `out`, flushed; lines in from standard input, read on a
// thread of their own that the process leaves behind when it ends.
std::unique_ptr<TesterConsole> StandardConsole(std::ostream& out);
