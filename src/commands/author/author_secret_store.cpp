/*
 * Keeps the private author id in the desktop Secret Service through libsecret, under one schema
 * keyed by the application identifier, so the search in read_author_secret and the create in
 * store_author_secret address the same item. Both open the service synchronously and turn each
 * GLib failure into a logged error reply. They hold GError and GObject pointers in unique_ptr
 * wrappers that release them on every return. A locked keyring is an error, never "nothing
 * stored".
 */
#include "commands/author/author_secret_store.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <memory>
#include <optional>

#include "build_settings.h"
#include "commands/author/author_id.h"
#include "lib/error_wording.h"

namespace nimbrel {
namespace {

// Built once on first call; the name string is static too, because the schema keeps only its c_str
// pointer.
const SecretSchema* author_schema() {
  static const std::string name = std::string(settings::app_identifier) + ".AuthorId";
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = name.c_str();
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct GObjectUnref {
  void operator()(void* o) const { g_object_unref(o); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
template <class T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

std::string cause_of(const GError* error) { return error ? error->message : "unknown error"; }

// The table is made without free functions, so it borrows its keys and values: the value must be a
// static string that outlives it, and each caller unrefs the table after use.
GHashTable* author_attributes() {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  static const std::string application(settings::app_identifier);
  g_hash_table_insert(attributes, const_cast<char*>("application"), const_cast<char*>(application.c_str()));
  return attributes;
}

// Never prompts: a prompt has nobody to answer it here, and would hang the command.
ObjectPtr<SecretService> open_service(GError** error) {
  return ObjectPtr<SecretService>(secret_service_get_sync(
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr, error));
}

}  // namespace

CommandReply read_author_secret() {
  GError* raw_error = nullptr;
  auto service = open_service(&raw_error);
  ErrorPtr error(raw_error);
  if (!service) return CommandReply::error(log_error(kSecretUnreadable, cause_of(error.get())));

  GHashTable* attributes = author_attributes();
  GList* items = secret_service_search_sync(service.get(), author_schema(), attributes,
                                            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                            nullptr, &raw_error);
  g_hash_table_unref(attributes);
  // raw_error is reused: a failed open has already returned, so it is still null before the
  // search, as GLib requires.
  error.reset(raw_error);
  if (error) return CommandReply::error(log_error(kSecretUnreadable, cause_of(error.get())));

  std::optional<CommandReply> reply;
  bool locked = false;
  // Stops at the first unlocked item whose secret loads; locked items are skipped but remembered,
  // so an empty result can be told apart from a locked one.
  for (GList* at = items; at && !reply; at = at->next) {
    auto* item = static_cast<SecretItem*>(at->data);
    if (secret_item_get_locked(item)) {
      locked = true;
      continue;
    }
    if (SecretValue* value = secret_item_get_secret(item)) {
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      std::string text(bytes, length);
      reply = CommandReply::text(text);
      // The local copy is wiped once the reply has been built from it.
      sodium_memzero(text.data(), text.size());
      secret_value_unref(value);
    }
  }
  g_list_free_full(items, g_object_unref);
  if (reply) return *reply;
  if (locked) return CommandReply::error(log_error(kSecretUnreadable, "the keyring is locked"));
  // No item, or none with a readable secret: null means no id is stored.
  return CommandReply::null();
}

CommandReply store_author_secret(std::string& secret_hex) {
  // Wipe runs on every return, including the rejection of malformed input, so the caller's string
  // is cleared whatever happens.
  struct Wipe {
    std::string& text;
    ~Wipe() { sodium_memzero(text.data(), text.size()); }
  } wipe{secret_hex};
  if (!is_author_secret(secret_hex)) return CommandReply::error(std::string(kBadAuthorSecret));

  GError* raw_error = nullptr;
  auto service = open_service(&raw_error);
  ErrorPtr error(raw_error);
  if (!service) return CommandReply::error(log_error(kSecretNotStored, cause_of(error.get())));
  ObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw_error));
  error.reset(raw_error);
  // A missing collection may come without a GError, hence the separate wording.
  if (!collection) return CommandReply::error(log_error(kSecretNotStored, error ? cause_of(error.get()) : "no default keyring"));
  if (secret_collection_get_locked(collection.get()))
    return CommandReply::error(log_error(kSecretNotStored, "the keyring is locked"));

  SecretValue* value = secret_value_new(secret_hex.data(), static_cast<gssize>(secret_hex.size()), "text/plain");
  GHashTable* attributes = author_attributes();
  const std::string label = std::string(settings::product_name) + " Author ID";
  ObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), author_schema(), attributes, label.c_str(), value,
                                                     SECRET_ITEM_CREATE_REPLACE, nullptr, &raw_error));
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  error.reset(raw_error);
  if (!item) return CommandReply::error(log_error(kSecretNotStored, cause_of(error.get())));
  return CommandReply::null();
}

}  // namespace nimbrel
