#include "platform/cloud/SecretStore.h"

#include "platform/foundation/Localized.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace cloud {
namespace {

// After the deadline a call is cancelled; this is how long it may take to notice.
constexpr double kCancelGraceSeconds = 0.5;

const SecretSchema kSchema = {
    "org.orvanta.Orvanta.WebDAV",
    SECRET_SCHEMA_NONE,
    {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// ------------------------------------------------------------ a service that never prompts

// Unlocking a keyring or making one shows the store's own dialog, and any
// store may answer a store or a delete with a prompt too; libsecret has no
// flag that turns prompting off, its documented hook is a service class whose
// prompt methods are overridden. Ours answers every prompt with a refusal,
// whichever call would have led to it.
struct QuietService {
    SecretService parent;
};
struct QuietServiceClass {
    SecretServiceClass parent;
};

void SetPromptRefused(GError** error)
{
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "prompt refused");
}

GVariant* RefusePromptSync(SecretService*, SecretPrompt*, GCancellable*, const GVariantType*, GError** error)
{
    SetPromptRefused(error);
    return nullptr;
}

void RefusePrompt(SecretService* self, SecretPrompt*, const GVariantType*, GCancellable*, GAsyncReadyCallback callback,
                  gpointer data)
{
    GTask* task = g_task_new(self, nullptr, callback, data);
    GError* error = nullptr;
    SetPromptRefused(&error);
    g_task_return_error(task, error);
    g_object_unref(task);
}

GVariant* RefusedPromptFinish(SecretService*, GAsyncResult* result, GError** error)
{
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

GObjectClass* gServiceClass = nullptr;

// libsecret has no call that opens the service on a connection of the
// caller's (secret_service_get and secret_service_open always take GLib's
// shared session bus connection; see ServiceConnection for why not that
// one), and the proxy's own "g-connection" property is not enough: the
// service's constructor names the session bus type itself, and GDBusProxy
// then aborts on finding a connection as well. So the constructor is
// followed by a reset of the bus type, and the proxy goes on the connection
// it is given (see Open). The bus, object and interface names are set only
// where the constructor did not set them: a second setting of one would leak
// the first.
GObject* ConstructOnGivenConnection(GType type, guint count, GObjectConstructParam* params)
{
    GObject* object = gServiceClass->constructor(type, count, params);
    if (!g_dbus_proxy_get_name(G_DBUS_PROXY(object))) {
        const char* name = g_getenv("SECRET_SERVICE_BUS_NAME");
        g_object_set(object, "g-name", name ? name : "org.freedesktop.secrets", "g-object-path",
                     "/org/freedesktop/secrets", "g-interface-name", "org.freedesktop.Secret.Service", nullptr);
    }
    g_object_set(object, "g-bus-type", G_BUS_TYPE_NONE, nullptr);
    return object;
}

void QuietServiceClassInit(gpointer klass, gpointer)
{
    gServiceClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->constructor = ConstructOnGivenConnection;
    auto* c = reinterpret_cast<SecretServiceClass*>(klass);
    c->prompt_sync = RefusePromptSync;
    c->prompt_async = RefusePrompt;
    c->prompt_finish = RefusedPromptFinish;
}

GType QuietServiceType()
{
    static const GType type = g_type_register_static_simple(SECRET_TYPE_SERVICE, "OrvQuietSecretService",
                                                            sizeof(QuietServiceClass), QuietServiceClassInit,
                                                            sizeof(QuietService), nullptr, GTypeFlags(0));
    return type;
}

// ------------------------------------------------------------ one call

template <typename T> struct GObjectDeleter {
    void operator()(T* p) const { g_object_unref(p); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;
struct HashDeleter {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// What a call on the store found.
struct Reply {
    SecretStoreOutcome outcome;
    std::optional<std::string> password;
};

Reply Failed(std::string problem) { return {{false, false, std::move(problem)}, std::nullopt}; }

Reply NoAnswer() { return {{false, true, fnd::Localized("The desktop's password store did not answer in time.")}, std::nullopt}; }

std::string ProblemOf(const GError* error, GCancellable* cancellable)
{
    if (g_cancellable_is_cancelled(cancellable)) return NoAnswer().outcome.problem;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
        return fnd::Localized("The desktop's password store is locked.");
    // No store runs, or the one that did has gone (its name then unknown to the bus, or a
    // call left without a reply); libsecret takes the bus's error name off the message, but
    // GDBus has made the error one of its own codes.
    if (error && error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
         error->code == G_DBUS_ERROR_NO_REPLY || error->code == G_DBUS_ERROR_DISCONNECTED))
        return fnd::Localized("The desktop's password store is not available.");
    return fnd::Localized("The desktop's password store could not be used:") + " " + (error ? error->message : "?");
}

// A connection of our own to the session bus, made for each call and closed
// after it: GLib's shared one is exit-on-close, so it would end the program
// with SIGTERM should the bus go away, and would stay closed for good after
// that. This way a lost bus costs only the call, and each call reaches the bus
// the session names now.
struct ServiceConnection {
    GObjectPtr<GDBusConnection> bus;
    GObjectPtr<SecretService> service;
    ~ServiceConnection()
    {
        service.reset();
        if (bus) g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    }
};

std::optional<std::string> Open(ServiceConnection& store, GCancellable* cancellable)
{
    GError* raw = nullptr;
    char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &raw);
    if (address) {
        store.bus.reset(g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &raw));
        g_free(address);
    }
    ErrorPtr error(raw);
    if (!store.bus) {
        if (g_cancellable_is_cancelled(cancellable)) return ProblemOf(error.get(), cancellable);
        return fnd::Localized("There is no desktop session bus to reach a password store.");
    }
    raw = nullptr;
    store.service.reset(static_cast<SecretService*>(g_initable_new(
        QuietServiceType(), cancellable, &raw, "g-connection", store.bus.get(), "flags",
        SECRET_SERVICE_OPEN_SESSION, nullptr)));
    error.reset(raw);
    if (!store.service) return ProblemOf(error.get(), cancellable);
    return std::nullopt;
}

std::unique_ptr<GHashTable, HashDeleter> Attributes(const std::string& server, const std::string& user)
{
    return std::unique_ptr<GHashTable, HashDeleter>(
        secret_attributes_build(&kSchema, "server", server.c_str(), "user", user.c_str(), nullptr));
}

// The items of this account, unlocked or not; nothing is unlocked for the search.
GList* Items(ServiceConnection& store, const std::string& server, const std::string& user, SecretSearchFlags flags,
             GCancellable* cancellable, ErrorPtr& error)
{
    GError* raw = nullptr;
    GList* items = secret_service_search_sync(store.service.get(), &kSchema, Attributes(server, user).get(),
                                              SecretSearchFlags(SECRET_SEARCH_ALL | flags), cancellable, &raw);
    error.reset(raw);
    return items;
}

Reply StoreNow(const std::string& server, const std::string& user, const std::string& password, GCancellable* cancellable)
{
    ServiceConnection store;
    if (auto problem = Open(store, cancellable)) return Failed(*problem);
    GError* raw = nullptr;
    GObjectPtr<SecretCollection> keyring(secret_collection_for_alias_sync(
        store.service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &raw));
    ErrorPtr error(raw);
    if (!keyring) {
        if (error) return Failed(ProblemOf(error.get(), cancellable));
        return Failed(fnd::Localized("The desktop's password store has no keyring to keep the password in."));
    }
    // Storing into a locked keyring would ask to unlock it first.
    if (secret_collection_get_locked(keyring.get())) return Failed(fnd::Localized("The desktop's password store is locked."));
    SecretValue* value = secret_value_new(password.c_str(), -1, "text/plain");
    const std::string label = "Orvanta WebDAV: " + user + " at " + server;
    raw = nullptr;
    const bool stored = secret_service_store_sync(store.service.get(), &kSchema, Attributes(server, user).get(),
                                                  g_dbus_proxy_get_object_path(G_DBUS_PROXY(keyring.get())),
                                                  label.c_str(), value, cancellable, &raw);
    secret_value_unref(value);
    error.reset(raw);
    if (!stored) return Failed(ProblemOf(error.get(), cancellable));
    return {{true, false, {}}, std::nullopt};
}

Reply LookUpNow(const std::string& server, const std::string& user, GCancellable* cancellable)
{
    ServiceConnection store;
    if (auto problem = Open(store, cancellable)) return Failed(*problem);
    ErrorPtr error;
    GList* items = Items(store, server, user, SECRET_SEARCH_LOAD_SECRETS, cancellable, error);
    if (error) return Failed(ProblemOf(error.get(), cancellable));
    std::optional<std::string> found;
    const bool any = items != nullptr;
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<SecretItem*>(i->data);
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        const char* text = value ? secret_value_get_text(value) : nullptr;
        if (text && !found) found = text;
        if (value) secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    if (found) return {{true, false, {}}, std::move(found)};
    // Only locked items: their secrets were not loaded, and nothing was unlocked.
    return Failed(any ? fnd::Localized("The desktop's password store is locked.")
                      : fnd::Localized("The password is not in the desktop's password store."));
}

Reply RemoveNow(const std::string& server, const std::string& user, GCancellable* cancellable)
{
    ServiceConnection store;
    if (auto problem = Open(store, cancellable)) return Failed(*problem);
    ErrorPtr error;
    GList* items = Items(store, server, user, SECRET_SEARCH_NONE, cancellable, error);
    for (GList* i = items; i && !error; i = i->next) {
        GError* raw = nullptr;
        secret_item_delete_sync(static_cast<SecretItem*>(i->data), cancellable, &raw);
        error.reset(raw);
    }
    g_list_free_full(items, g_object_unref);
    if (error) return Failed(ProblemOf(error.get(), cancellable));
    return {{true, false, {}}, std::nullopt};
}

// Runs the call on a thread of its own and waits for it until the deadline;
// then it is cancelled, and left to end by itself should it not notice.
// libsecret's calls take a cancellable but no time limit (its synchronous ones
// may block indefinitely), and one operation is several bus calls on several
// proxies, so the deadline is kept here, over the whole of it.
Reply Bounded(std::function<Reply(GCancellable*)> call)
{
    struct Job {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<Reply> reply;
        GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    };
    auto job = std::make_shared<Job>();
    std::thread worker([job, call = std::move(call)] {
        Reply reply = call(job->cancellable.get());
        std::lock_guard lock(job->mutex);
        job->reply = std::move(reply);
        job->ended.notify_all();
    });
    auto waitFor = [&job](double seconds) {
        std::unique_lock lock(job->mutex);
        return job->ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return job->reply.has_value(); });
    };
    bool late = false;
    if (!waitFor(kSecretStoreSeconds)) {
        late = true;
        g_cancellable_cancel(job->cancellable.get());
        if (!waitFor(kCancelGraceSeconds)) {
            worker.detach();
            return NoAnswer();
        }
    }
    worker.join();
    // A call done in the grace did what it was asked; one that failed then was most likely cut off.
    Reply reply = std::move(*job->reply);
    return late && !reply.outcome.done ? NoAnswer() : reply;
}

std::mutex gObserverMutex;
std::function<void()> gCallObserver;

void NoteCall()
{
    std::function<void()> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = gCallObserver;
    }
    if (observer) observer();
}

} // namespace

SecretStoreOutcome StorePassword(const std::string& server, const std::string& user, const std::string& password)
{
    NoteCall();
    return Bounded([=](GCancellable* c) { return StoreNow(server, user, password, c); }).outcome;
}

std::optional<std::string> LookUpPassword(const std::string& server, const std::string& user, SecretStoreOutcome* outcome)
{
    NoteCall();
    Reply reply = Bounded([=](GCancellable* c) { return LookUpNow(server, user, c); });
    if (outcome) *outcome = reply.outcome;
    return reply.password;
}

SecretStoreOutcome RemovePassword(const std::string& server, const std::string& user)
{
    NoteCall();
    return Bounded([=](GCancellable* c) { return RemoveNow(server, user, c); }).outcome;
}

SecretStoreOutcome RunUnderSecretStoreDeadline(std::function<SecretStoreOutcome()> call)
{
    return Bounded([call = std::move(call)](GCancellable*) { return Reply{call(), std::nullopt}; }).outcome;
}

void SetSecretStoreCallObserverForTesting(std::function<void()> observer)
{
    std::lock_guard lock(gObserverMutex);
    gCallObserver = std::move(observer);
}

} // namespace cloud
