// The Message object.
#include "host/message.h"

namespace host {

// Sorts script values into number or text parameters and stores parameters in the one Message
// object shared by the program, whose ReturnValue also supplies the default event result.
Parm Parm::fromValue(const Value& v) {
    if (v.isNumeric()) return Parm(v.isNull() ? 0.0 : v.dbl());
    return Parm(v.isNull() ? std::string() : v.str());
}

void MessageObject::set(const Parm& p) {
    switch (p.kind()) {
    case Parm::Kind::None: break;
    case Parm::Kind::String: StringParm = p.text(); break;
    case Parm::Kind::Number: DoubleParm = p.number(); break;
    case Parm::Kind::Object: PowerObjectParm = p.obj(); break;
    }
}

MessageObject& Message() {
    // Created on the first call and kept until the program ends, so values stay until overwritten
    // or reset.
    static MessageObject m;
    return m;
}

long defaultResult() {
    const Value& v = Message().ReturnValue;
    return v.isNull() ? 0 : static_cast<long>(v.lng());
}

}  // namespace host
