// The host's Message object: how a window receives its open parameter and
// how a dialog hands its answer back to the script that opened it. It also
// holds the default result of events that have no script of their own.
#pragma once

#include <any>
#include <string>

#include "host/object.h"
#include "host/value.h"

namespace host {

// A parameter handed to OpenWithParm / CloseWithReturn: a text, a number
// or an object. Objects are either a PowerObject* (windows, grids, any
// host object) or a structure held by value (Parm::object(s)).
class Parm {
public:
    enum class Kind { None, String, Number, Object };

    Parm() = default;
    Parm(std::string s) : kind_(Kind::String), text_(std::move(s)) {}  // NOLINT
    Parm(const char* s) : kind_(Kind::String), text_(s ? s : "") {}  // NOLINT
    Parm(double d) : kind_(Kind::Number), number_(d) {}  // NOLINT
    Parm(int d) : kind_(Kind::Number), number_(d) {}  // NOLINT
    Parm(long d) : kind_(Kind::Number), number_(static_cast<double>(d)) {}  // NOLINT
    Parm(PowerObject* o) : kind_(Kind::Object), object_(o) {}  // NOLINT
    // A script value: text goes to StringParm, numbers to DoubleParm; a
    // null becomes the empty text / 0.
    static Parm fromValue(const Value& v);
    // A structure (or any copyable object) by value.
    template <class T>
    static Parm object(T v) {
        Parm p;
        p.kind_ = Kind::Object;
        p.object_ = std::any(std::move(v));
        return p;
    }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    double number() const { return number_; }
    const std::any& obj() const { return object_; }

private:
    Kind kind_ = Kind::None;
    std::string text_;
    double number_ = 0;
    std::any object_;
};

class MessageObject {
public:
    std::string StringParm;
    double DoubleParm = 0;
    // A PowerObject* or a structure held by value; read it with object<T>().
    std::any PowerObjectParm;
    // The result of an event that has no script of its own (normally 0).
    Value ReturnValue = Value(0);

    // Stores a parameter the way OpenWithParm and CloseWithReturn do: a
    // text in StringParm, a number in DoubleParm, an object in
    // PowerObjectParm; the other fields are left as they were.
    void set(const Parm& p);

    // The object in PowerObjectParm as a T*: a stored T (by value), a
    // stored T*, or a stored PowerObject* of dynamic type T. nullptr when
    // PowerObjectParm holds nothing of that type.
    template <class T>
    T* object() {
        if (auto* v = std::any_cast<T>(&PowerObjectParm)) return v;
        if (auto* p = std::any_cast<T*>(&PowerObjectParm)) return *p;
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* po = std::any_cast<PowerObject*>(&PowerObjectParm))
                return dynamic_cast<T*>(*po);
        }
        return nullptr;
    }

    // Back to the state at start-up.
    void reset() { *this = MessageObject(); }
};

// The one Message object of the program.
MessageObject& Message();

// The result of an event that has no script of its own: the pending return
// value of the Message object, as a whole number.
long defaultResult();

}  // namespace host
