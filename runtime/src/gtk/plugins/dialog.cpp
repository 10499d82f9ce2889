// plugin:dialog: a message dialog and the file chooser, modal over the calling window. Neither blocks the loop:
// the reply is sent from the dialog's response, so the page and the rest of the window keep running.
#include <gtk/gtk.h>

#include "command_table.hpp"
#include "core.hpp"
#include "dialog_options.hpp"
#include "runtime/args.hpp"
#include "runtime/plugins.hpp"

namespace rt::plugins {

namespace {

// Owned by the response handler's closure from the moment the dialog is shown: `responder` answers
// the call and `finish` turns the dialog's response into that answer.
struct Pending {
  Responder responder;
  std::function<void(GtkDialog*, int, Responder&)> finish;
};

// Response handler of every dialog shown by run_async; `data` is the Pending handed over when the
// handler was connected.
void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // `finish` runs only while the call is still unanswered, so a second response signal cannot
  // answer the same call twice.
  if (!pending->responder.replied()) pending->finish(dialog, response, pending->responder);
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees `pending` through the closure's notify
}

// Notify of the response handler's closure: taking ownership here deletes the Pending, and the
// Responder inside it, when the dialog's handlers go.
void free_pending(gpointer data, GClosure*) { std::unique_ptr<Pending> owned(static_cast<Pending*>(data)); }

// Hands `responder` to the dialog: it replies from the response signal, or rejects when the dialog goes without one.
void run_async(GtkWidget* dialog, GtkWindow* parent, Responder responder,
               std::function<void(GtkDialog*, int, Responder&)> finish) {
  // A null parent (no window of the calling label) leaves the dialog standing alone, still modal.
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Closing the calling window then destroys the dialog as well, which frees the Pending through
  // the closure's notify.
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto pending = std::make_unique<Pending>(Pending{std::move(responder), std::move(finish)});
  // From here the closure owns the Pending; `free_pending` is the only place it is deleted.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending.release(), free_pending,
                        static_cast<GConnectFlags>(0));
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

// The calling window by its label, or null when no window of that label is known.
GtkWindow* parent_of(AppHandle& app, const Invocation& invocation) {
  detail::WindowEntry* entry = detail::find_window(app, invocation.window_label);
  return entry != nullptr ? entry->window : nullptr;
}

int response_of(ButtonRole role) {
  switch (role) {
    case ButtonRole::Ok: return GTK_RESPONSE_OK;
    case ButtonRole::Cancel: return GTK_RESPONSE_CANCEL;
    case ButtonRole::Yes: return GTK_RESPONSE_YES;
    case ButtonRole::No: return GTK_RESPONSE_NO;
  }
  // Reached only for a value outside the four roles handled above.
  return GTK_RESPONSE_OK;
}

void show_message(AppHandle& app, Invocation& invocation, MessageOptions options) {
  GtkMessageType type = options.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                        : options.kind == MessageKind::Error ? GTK_MESSAGE_ERROR
                                                             : GTK_MESSAGE_INFO;
  // Created without a parent because run_async sets it. No stock buttons are added, so only the
  // page's buttons appear, and "%s" keeps the message from being read as a format string.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", options.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title ? options.title->c_str() : app.config().product_name.c_str());
  // A button's response id comes from its role. In the loop below, Yes is checked after Ok, so
  // with buttons [Yes, Ok] the default response ends up as Yes.
  for (const auto& b : options.buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), b.label.c_str(), response_of(b.role));
  // Enter takes the affirmative button.
  for (ButtonRole role : {ButtonRole::Ok, ButtonRole::Yes})
    for (const auto& b : options.buttons)
      if (b.role == role) gtk_dialog_set_default_response(GTK_DIALOG(dialog), response_of(role));
  // `options` is copied into the callback because the dialog outlives this call. The responder
  // moves out of the invocation into the dialog.
  run_async(dialog, parent_of(app, invocation), std::move(invocation.responder),
            [options](GtkDialog*, int response, Responder& responder) {
              // The answer is the label of the first button whose role maps to the response, in
              // the order the page gave them.
              for (const auto& b : options.buttons)
                if (response_of(b.role) == response) return responder.resolve(b.label);
              // Any other response, such as closing the window, answers with the label
              // dismiss_button picks.
              responder.resolve(dismiss_button(options).label);
            });
}

void apply_file_options(GtkFileChooser* chooser, const FileDialogOptions& options, bool save) {
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // An empty default path is treated like none.
  if (options.default_path && !options.default_path->empty()) {
    const std::string& p = *options.default_path;
    if (g_file_test(p.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else {
      // Otherwise the path is split: "/home/u/notes.txt" gives the folder "/home/u" and the name
      // "notes.txt". The folder is used only if it exists.
      g_autofree char* dir = g_path_get_dirname(p.c_str());
      g_autofree char* base = g_path_get_basename(p.c_str());
      if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
      // A save prefills the name even when no such file exists, while an open preselects only a
      // file that does exist.
      if (save)
        gtk_file_chooser_set_current_name(chooser, base);
      else if (g_file_test(p.c_str(), G_FILE_TEST_EXISTS))
        gtk_file_chooser_set_filename(chooser, p.c_str());
    }
  }
  gtk_file_chooser_set_create_folders(chooser, options.can_create_directories ? TRUE : FALSE);
}

void show_file_chooser(AppHandle& app, Invocation& invocation, FileDialogOptions options, bool save) {
  // Save takes precedence over `directory`, so a save never picks a folder.
  const GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* default_title = save ? "Save File" : options.directory ? "Select Folder" : "Open File";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(options.title ? options.title->c_str() : default_title, nullptr, action, "_Cancel",
                                  GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // Restricting the chooser to local files keeps gtk_file_chooser_get_filenames returning real
  // paths.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!save) gtk_file_chooser_set_select_multiple(chooser, options.multiple ? TRUE : FALSE);
  apply_file_options(chooser, options, save);
  // Only an open can return several paths; a save always answers with a single string.
  const bool multiple = !save && options.multiple;
  run_async(dialog, parent_of(app, invocation), std::move(invocation.responder),
            [multiple](GtkDialog* d, int response, Responder& responder) {
              // Cancel, closing the dialog or any response other than Accept answers null.
              if (response != GTK_RESPONSE_ACCEPT) return responder.resolve(nullptr);
              GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
              ordered_json paths = ordered_json::array();
              for (GSList* it = files; it != nullptr; it = it->next)
                paths.push_back(static_cast<const char*>(it->data));
              g_slist_free_full(files, g_free);
              // An accepted dialog with nothing chosen also answers null. With two files picked
              // and `multiple` set, the answer is ["a", "b"]; otherwise it is the first path
              // alone.
              if (paths.empty()) return responder.resolve(nullptr);
              responder.resolve(multiple ? paths : paths.front());
            });
}

// A decoding failure refuses the call at once; otherwise the dialog answers later, from its
// response.
void message(AppHandle& app, Invocation& invocation, std::string_view command) {
  auto options = decode_message_options(invocation.args, command);
  if (!options)
    refuse(invocation, options.error());
  else
    show_message(app, invocation, std::move(options.value()));
}

// open, save.
void choose_file(AppHandle& app, Invocation& invocation, std::string_view command) {
  // One runner serves both "open" and "save"; the command name picks between them.
  auto options = decode_file_options(invocation.args, command);
  if (!options)
    refuse(invocation, options.error());
  else
    show_file_chooser(app, invocation, std::move(options.value()), command == "save");
}

struct DialogCommand {
  std::string_view name;
  void (*run)(AppHandle& app, Invocation& invocation, std::string_view command);
};

const CommandTable<DialogCommand> kDialogCommands{
    {"message", &message},
    {"open", &choose_file},
    {"save", &choose_file},
};

class DialogPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }

  // Known commands are always reported as handled, because each runner answers, either at once by
  // refusal or later from the dialog.
  bool handle(AppHandle& app, std::string_view command, Invocation& invocation, const AclScope*) override {
    const DialogCommand* entry = kDialogCommands.find(command);
    if (entry == nullptr) return false;
    entry->run(app, invocation, command);
    return true;
  }
};

}  // namespace

// A new plugin each call, holding no state of its own.
std::unique_ptr<Plugin> dialog() { return std::make_unique<DialogPlugin>(); }

}  // namespace rt::plugins
