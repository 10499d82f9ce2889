// plugin:image: images made from pixels, encoded bytes or a file, kept as resources of the calling window.
#include "runtime/args.hpp"
#include "image_data.hpp"
#include "resources.hpp"
#include "rest.hpp"

namespace rt::plugins {

namespace {

class ImagePlugin final : public Plugin {
 public:
  std::string_view name() const override { return "image"; }

  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const std::string cmd(command);
    const auto& args = invocation.args;
    // Images created here are added to this table, and "rgba" and "size" look them up in the same
    // table by rid.
    ResourceTable& table = caller_table(app, invocation);

    if (cmd == "new" || cmd == "from_bytes" || cmd == "from_path") {
      // Starts as an error with an empty message; each of the three branches below overwrites it
      // before it is checked.
      Result<Image> image = Error{""};
      if (cmd == "new") {
        auto rgba = bytes_arg(args, "rgba", cmd);
        auto width = Args(args, cmd).uint("width");
        auto height = Args(args, cmd).uint("height");
        // All three arguments are parsed first, but only the first failure, in the order rgba,
        // width, height, is reported.
        if (!rgba)
          image = Error{rgba.error()};
        else if (!width)
          image = Error{width.error()};
        else if (!height)
          image = Error{height.error()};
        else
          image = image_from_rgba(std::move(rgba.value()), width.value(), height.value());
      } else if (cmd == "from_bytes") {
        auto bytes = bytes_arg(args, "bytes", cmd);
        image = bytes ? image_from_bytes(bytes.value()) : Result<Image>(Error{bytes.error()});
      } else {
        auto path = Args(args, cmd).string("path");
        image = path ? image_from_path(path.value()) : Result<Image>(Error{path.error()});
      }
      if (!image) return reject(invocation, image.error());
      // The decoded image moves into a shared ImageResource; the page gets back the rid from
      // table.add.
      invocation.responder.resolve(table.add(std::make_shared<ImageResource>(std::move(image.value()))));
      return true;
    }
    if (cmd == "rgba" || cmd == "size") {
      auto rid = rid_arg(args, "rid", cmd);
      if (!rid) return reject(invocation, rid.error());
      // Any error from get_as<ImageResource>, such as a rid that does not resolve to an image,
      // reaches the page unchanged.
      auto found = table.get_as<ImageResource>(rid.value());
      if (!found) return reject(invocation, found.error());
      const Image& image = found.value()->image;
      // "size" answers {width, height} in that key order, which ordered_json keeps; "rgba" answers
      // the pixel bytes as JSON.
      if (cmd == "size")
        invocation.responder.resolve(ordered_json{{"width", image.width}, {"height", image.height}});
      else
        invocation.responder.resolve(ordered_json(image.rgba));
      return true;
    }
    // Any other command is left unhandled.
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> image() { return std::make_unique<ImagePlugin>(); }

}  // namespace rt::plugins
