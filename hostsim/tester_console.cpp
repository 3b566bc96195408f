/*
 * Reads standard input on a thread of its own and passes whole lines to the polls' thread through
 * a queue under a mutex, so that asking for a line never waits for the tester to type one.
 */
#include "tester_console.h"

#include "platform/standard_input.h"

#include <deque>
#include <mutex>
#include <thread>

namespace {

// What the reading thread has found, shared with the polls' thread.
struct Typed {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool closed = false;
};

class StandardInputConsole final : public TesterConsole {
public:
    // The thread holds its own share of the queue and not `this`, so it can outlive the console
    // and still have somewhere to put its lines.
    explicit StandardInputConsole(std::ostream& out) : out_(out), typed_(std::make_shared<Typed>()) {
        // Detached: a read that never returns must not hold the program's end.
        std::thread([typed = typed_] {
            std::string pending;
            std::string bytes;
            while (ReadStandardInput(bytes)) {
                pending += bytes;
                // A read may end mid-line or bring several lines: "ab\ncd" queues "ab" and keeps
                // "cd" until its newline comes.
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    std::string line = pending.substr(0, end);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    pending.erase(0, end + 1);
                    const std::lock_guard lock(typed->mutex);
                    typed->lines.push_back(std::move(line));
                }
            }
            // One lock covers the last line and the end mark, so Closed cannot report the end
            // before that line is queued.
            const std::lock_guard lock(typed->mutex);
            if (!pending.empty()) typed->lines.push_back(pending);  // a last line without its end
            typed->closed = true;
        }).detach();
    }

    void Say(const std::string& line) override { out_ << line << '\n' << std::flush; }

    std::optional<std::string> TakeLine() override {
        const std::lock_guard lock(typed_->mutex);
        if (typed_->lines.empty()) return std::nullopt;
        std::string line = std::move(typed_->lines.front());
        typed_->lines.pop_front();
        return line;
    }

    bool Closed() override {
        const std::lock_guard lock(typed_->mutex);
        return typed_->closed && typed_->lines.empty();
    }

private:
    std::ostream& out_;
    std::shared_ptr<Typed> typed_;
};

}  // namespace

std::unique_ptr<TesterConsole> StandardConsole(std::ostream& out) {
    return std::make_unique<StandardInputConsole>(out);
}
