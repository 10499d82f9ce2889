/*
 * Turns JSON text, or an already parsed nlohmann value, into the order-keeping Value tree, and
 * names a Value's kind for error texts. parse_json feeds nlohmann's SAX parser into TreeBuilder.
 * TreeBuilder keeps a stack of pointers to the open containers and places each new value in the
 * innermost one. from_json instead walks a parsed value recursively. Both accept at most kMaxDepth
 * nested containers.
 */
#include "commands/json_value.hpp"

namespace varnu::commands {
namespace {

using json = nlohmann::json;

// Each callback that returns false stops the parse and leaves its reason in error; root holds the
// tree once the whole text is accepted.
class TreeBuilder {
 public:
  Value root;
  std::string error;

  bool null() { return put(Value{}); }
  bool boolean(bool v) {
    Value x;
    x.type = Value::Type::Bool;
    x.boolean = v;
    return put(std::move(x));
  }
  bool number_integer(json::number_integer_t v) {
    Value x;
    x.type = Value::Type::Int;
    x.integer = v;
    return put(std::move(x));
  }
  bool number_unsigned(json::number_unsigned_t v) {
    Value x;
    x.type = Value::Type::UInt;
    x.unsigned_integer = v;
    return put(std::move(x));
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    Value x;
    x.type = Value::Type::Float;
    x.floating = v;
    return put(std::move(x));
  }
  bool string(json::string_t& v) {
    Value x;
    x.type = Value::Type::String;
    x.string = std::move(v);
    return put(std::move(x));
  }
  bool binary(json::binary_t&) {
    error = "binary values are not JSON";
    return false;
  }
  bool start_object(std::size_t) {
    Value x;
    x.type = Value::Type::Object;
    return open(std::move(x));
  }
  // The key waits here until its value arrives; place then moves it into the new Member and clears
  // it.
  bool key(json::string_t& k) {
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Value x;
    x.type = Value::Type::Array;
    return open(std::move(x));
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = ex.what();
    return false;
  }

 private:
  // Adds a value to the open container (or as the root) and returns where it now lives.
  Value* place(Value&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    // Stack pointers stay valid because values are only ever appended to the innermost open
    // container: a parent's vector, which owns its open child, cannot grow until that child is
    // popped.
    Value* top = stack_.back();
    if (top->type == Value::Type::Array) {
      top->items.push_back(std::move(v));
      return &top->items.back();
    }
    top->members.push_back(Member{std::move(pending_key_), std::move(v)});
    pending_key_.clear();
    return &top->members.back().value;
  }
  bool put(Value&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Value&& v) {
    // Example: with 128 containers already open, the next start_object or start_array is refused,
    // so 128 nested levels parse.
    if (static_cast<int>(stack_.size()) >= kMaxDepth) {
      error = "recursion limit exceeded";
      return false;
    }
    stack_.push_back(place(std::move(v)));
    return true;
  }

  std::vector<Value*> stack_;
  std::string pending_key_;
};

// The root is at depth 0 and a container at depth 128 fails, which matches TreeBuilder's limit of
// 128 levels.
std::optional<Value> convert(const json& j, int depth) {
  Value v;
  switch (j.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return v;
    case json::value_t::boolean:
      v.type = Value::Type::Bool;
      v.boolean = j.get<bool>();
      return v;
    case json::value_t::number_integer:
      v.type = Value::Type::Int;
      v.integer = j.get<std::int64_t>();
      return v;
    case json::value_t::number_unsigned:
      v.type = Value::Type::UInt;
      v.unsigned_integer = j.get<std::uint64_t>();
      return v;
    case json::value_t::number_float:
      v.type = Value::Type::Float;
      v.floating = j.get<double>();
      return v;
    case json::value_t::string:
      v.type = Value::Type::String;
      v.string = j.get_ref<const std::string&>();
      return v;
    case json::value_t::binary: return std::nullopt;
    case json::value_t::array:
      if (depth >= kMaxDepth) return std::nullopt;
      v.type = Value::Type::Array;
      for (const auto& item : j) {
        auto c = convert(item, depth + 1);
        if (!c) return std::nullopt;
        v.items.push_back(std::move(*c));
      }
      return v;
    case json::value_t::object:
      if (depth >= kMaxDepth) return std::nullopt;
      v.type = Value::Type::Object;
      // An nlohmann object cannot hold duplicate keys, so none arise here; members follow that
      // object's own iteration order.
      for (const auto& [k, item] : j.items()) {
        auto c = convert(item, depth + 1);
        if (!c) return std::nullopt;
        v.members.push_back(Member{k, std::move(*c)});
      }
      return v;
  }
  return std::nullopt;
}

}  // namespace

ParseResult parse_json(std::string_view text) {
  TreeBuilder builder;
  bool ok = false;
  try {
    // Reasons normally arrive through parse_error; the catch reports any exception thrown during
    // the parse in the same way.
    ok = json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& ex) {
    builder.error = ex.what();
    ok = false;
  }
  // A failure without a recorded reason reads "invalid JSON".
  if (!ok) return {std::nullopt, builder.error.empty() ? "invalid JSON" : builder.error};
  return {std::move(builder.root), {}};
}

std::optional<Value> from_json(const nlohmann::json& j) { return convert(j, 0); }

std::string describe(const Value& v) {
  switch (v.type) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
    case Value::Type::Int: return "integer `" + std::to_string(v.integer) + "`";
    case Value::Type::UInt: return "integer `" + std::to_string(v.unsigned_integer) + "`";
    // Dumping through nlohmann formats the number as JSON output does: 1.5 gives "floating point
    // `1.5`".
    case Value::Type::Float: return "floating point `" + nlohmann::json(v.floating).dump() + "`";
    case Value::Type::String:
      // The string is quoted and escaped as JSON, so "x" gives string "x";
      // error_handler_t::replace substitutes invalid UTF-8 instead of throwing.
      return "string " + nlohmann::json(v.string).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case Value::Type::Array: return "sequence";
    case Value::Type::Object: return "map";
  }
  return "value";
}

}  // namespace varnu::commands
