// plugin:image: images made from pixels, encoded bytes or a file, kept as resources of the calling window.
#include "command_table.hpp"
#include "core_plugins.hpp"
#include "image_data.hpp"
#include "resources.hpp"
#include "runtime/args.hpp"

namespace rt::plugins {

namespace {

using ImageReply = Result<ordered_json>;

// new, from_bytes, from_path: the image goes into the caller's table and its rid is the answer.
ImageReply keep(Result<Image> image, ResourceTable& table) {
  // A failure to build the image passes through as the refusal; nothing is added to the table.
  if (!image) return Error{image.error()};
  return ordered_json(table.add(std::make_shared<ImageResource>(std::move(image.value()))));
}

// All three arguments are read first, then checked in order, so a call missing both rgba and width
// reports the rgba error.
ImageReply from_rgba(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  auto rgba = bytes_arg(args, "rgba", cmd);
  auto width = Args(args, cmd).uint("width");
  auto height = Args(args, cmd).uint("height");
  if (!rgba) return Error{rgba.error()};
  if (!width) return Error{width.error()};
  if (!height) return Error{height.error()};
  // Whether the bytes fit the width and height is left to image_from_rgba.
  return keep(image_from_rgba(std::move(rgba.value()), width.value(), height.value()), table);
}

ImageReply from_bytes(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  auto bytes = bytes_arg(args, "bytes", cmd);
  if (!bytes) return Error{bytes.error()};
  return keep(image_from_bytes(bytes.value()), table);
}

ImageReply from_path(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  auto path = Args(args, cmd).string("path");
  if (!path) return Error{path.error()};
  return keep(image_from_path(path.value()), table);
}

// rgba, size: read an image of the caller's table.
Result<const Image*> held(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  // Reads an image that one of the creating commands put into this same caller's table earlier.
  auto rid = rid_arg(args, "rid", cmd);
  if (!rid) return Error{rid.error()};
  // An unknown rid, or one holding a resource that is not an image, fails here.
  auto found = table.get_as<ImageResource>(rid.value());
  if (!found) return Error{found.error()};
  // Points into the resource the table holds; rgba and size use it before returning.
  return &found.value()->image;
}

ImageReply rgba(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  auto image = held(args, cmd, table);
  if (!image) return Error{image.error()};
  // The pixel bytes exactly as the image stores them.
  return ordered_json(image.value()->rgba);
}

ImageReply size(const nlohmann::json& args, const std::string& cmd, ResourceTable& table) {
  auto image = held(args, cmd, table);
  if (!image) return Error{image.error()};
  // For example, a 2 by 3 image answers {"width": 2, "height": 3}.
  return ordered_json{{"width", image.value()->width}, {"height", image.value()->height}};
}

struct ImageCommand {
  std::string_view name;
  ImageReply (*run)(const nlohmann::json& args, const std::string& cmd, ResourceTable& table);
};

const CommandTable<ImageCommand> kImageCommands{
    {"new", &from_rgba}, {"from_bytes", &from_bytes}, {"from_path", &from_path}, {"rgba", &rgba}, {"size", &size},
};

class ImagePlugin final : public Plugin {
 public:
  std::string_view name() const override { return "image"; }

  // Each runner returns either a value or an error, and this is the only place either is sent.
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const ImageCommand* entry = kImageCommands.find(command);
    if (entry == nullptr) return false;
    // `caller_table` selects the caller's table, so one window cannot reach another window's rids.
    auto reply = entry->run(invocation.args, std::string(command), caller_table(app, invocation));
    if (!reply) return refuse(invocation, reply.error());
    invocation.responder.resolve(std::move(reply).value());
    return true;
  }
};

}  // namespace

// A new plugin each call; the images live in the resource tables, not in the plugin.
std::unique_ptr<Plugin> image() { return std::make_unique<ImagePlugin>(); }

}  // namespace rt::plugins
