// w_answer_dialog: a modal dialog that answers its opener through
// Message.StringParm. Its own buttons close it with their answer
// (answer()); closed any other way (the frame's close box) it answers
// `unanswered`, so the opener never reads a stale text.
#pragma once

#include <string>
#include <utility>

#include "framework/windows.h"
#include "host/message.h"

namespace framework {

class w_answer_dialog : public w_response {
public:
    explicit w_answer_dialog(std::string className, std::string unanswered = {})
        : w_response(std::move(className)), unanswered_(std::move(unanswered)) {}

    long close() override {
        if (!answered_) host::Message().StringParm = unanswered_;
        return w_response::close();
    }

protected:
    // Closes the dialog with `text` as its answer.
    void answer(const std::string& text) {
        answered_ = true;
        closeWithAnswer(this, text);
    }

private:
    std::string unanswered_;
    bool answered_ = false;
};

}  // namespace framework
