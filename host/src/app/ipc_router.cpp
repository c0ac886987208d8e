/*
 * Turns a window's JSON message into a call and a reply. handle_message checks size, shape and
 * name, then sends dotted names to run_facility, which asks the config for permission, and the
 * others to run_command, which picks where the handler runs. Results and caught exceptions become
 * text through the same helpers, and work done elsewhere posts its reply back to the main thread.
 * Pending jobs refer to the router and its executor, so both must outlive them.
 */
#include "app/ipc_router.h"
#include "base/outside_json.h"
#include <memory>
#include <vector>

namespace cantora {

namespace {

// Invalid UTF-8 is written as the replacement character. The JSON library's strict default would
// throw, and replies are built outside run_guarded, so nothing here would turn that into an error
// reply.
std::string dump(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string ok_reply(Json const& value)
{
    Json reply = Json::object();
    reply["ok"] = value;
    return dump(reply);
}

std::string err_reply(std::string const& text)
{
    Json reply = Json::object();
    reply["err"] = text;
    return dump(reply);
}

namespace {

std::string reply_for(commands::CommandResult const& result)
{
    return result ? ok_reply(*result) : err_reply(result.error());
}

// Keeps a throwing handler from unwinding into the event loop or a pool thread; the caller gets
// the exception's text as an error.
commands::CommandResult run_guarded(commands::Handler const& handler, Json const& args)
{
    try {
        return handler(args);
    } catch (std::exception const& error) {
        return std::unexpected(std::string(error.what()));
    } catch (...) {
        return std::unexpected(std::string("command failed"));
    }
}

// No message of the documents comes near this depth.
constexpr int kMaxMessageDepth = 128;

} // namespace

IpcRouter::IpcRouter(AppConfig const& config, commands::CommandTable const& commands, FacilityTable const& facilities,
    Executor& executor)
    : m_config(config)
    , m_commands(commands)
    , m_facilities(facilities)
    , m_executor(executor)
{
}

void IpcRouter::handle_message(std::string const& label, std::string_view message, ReplyFn reply) const
{
    // Checked before parsing, so an oversized message costs no parse; exactly 67,108,864 bytes
    // still passes.
    if (message.size() > kMaxIpcMessageBytes)
        return reply(err_reply("invalid IPC message: larger than 64 MiB"));
    auto outside = parse_outside_json(message, kMaxMessageDepth);
    if (!outside)
        return reply(err_reply("invalid IPC message: " + outside.error()));
    Json parsed = std::move(*outside);
    if (!parsed.is_object())
        return reply(err_reply("invalid IPC message: expected a JSON object {name, args}"));
    auto name_it = parsed.find("name");
    if (name_it == parsed.end() || !name_it->is_string() || name_it->get_ref<std::string const&>().empty())
        return reply(err_reply("invalid IPC message: `name` must be a non-empty string"));
    std::string name = name_it->get<std::string>();
    Json args = Json::object();
    // Missing and null args both leave the empty object, so handlers can count on receiving an
    // object.
    if (auto args_it = parsed.find("args"); args_it != parsed.end() && !args_it->is_null()) {
        if (!args_it->is_object())
            return reply(err_reply("invalid args for command `" + name + "`: arguments must be a JSON object"));
        args = std::move(*args_it);
    }
    // The dot alone decides: "window.play_fill" is a facility and needs permission, "device_info"
    // is a command and is not checked against the window's set.
    if (name.find('.') != std::string::npos)
        return run_facility(label, name, std::move(args), std::move(reply));
    run_command(name, std::move(args), std::move(reply));
}

void IpcRouter::run_command(std::string const& name, Json args, ReplyFn reply) const
{
    auto const* command = m_commands.find(name);
    if (!command)
        return reply(err_reply("command " + name + " not found"));
    if (command->runs_on == commands::RunsOn::OwnThreads)
        return run_async(*command, std::move(args), std::move(reply));
    // runs_inline lets a pool command answer at once on the event loop for particular arguments.
    // It must look at the args before they are moved into the job below.
    if (command->runs_on == commands::RunsOn::MainThread || (command->runs_inline && command->runs_inline(args)))
        return reply(reply_for(run_guarded(command->handler, args)));
    // The job owns copies of all it needs, because this call returns before the job runs. The
    // reply text is built on the worker, and only the sending is left to the event loop.
    auto handler = command->handler;
    auto job = [this, handler = std::move(handler), args = std::move(args), reply = std::move(reply)]() mutable {
        auto text = reply_for(run_guarded(handler, args));
        m_executor.post_to_main([reply = std::move(reply), text = std::move(text)] { reply(text); });
    };
    if (command->runs_on == commands::RunsOn::IoWorker)
        m_executor.spawn_io(std::move(job));
    else
        m_executor.spawn_blocking(std::move(job));
}

commands::Answer IpcRouter::answer_on_main(ReplyFn reply) const
{
    // The answer may come from any thread; hop to the event loop before touching the web view.
    auto shared_reply = std::make_shared<ReplyFn>(std::move(reply));
    Executor& executor = m_executor;
    return [shared_reply, &executor](commands::CommandResult result) {
        executor.post_to_main([shared_reply, text = reply_for(result)] { (*shared_reply)(text); });
    };
}

void IpcRouter::run_async(commands::Command const& command, Json args, ReplyFn reply) const
{
    // Made before the call, so the catch can still answer after the reply has been moved away.
    auto answer = answer_on_main(std::move(reply));
    try {
        command.async(args, answer);
    } catch (std::exception const& error) {
        answer(std::unexpected(std::string(error.what())));
    }
}

void IpcRouter::run_facility(std::string const& label, std::string const& name, Json args, ReplyFn reply) const
{
    // Permission comes before lookup, so a window without it gets the same refusal whether or not
    // the facility exists.
    if (!m_config.permits(label, name))
        return reply(
            err_reply(name + " not allowed on window `" + label + "`: it is not in that window's permission set"));
    auto const* facility = m_facilities.find(name);
    if (!facility)
        return reply(err_reply(name + " is not available in this host"));
    Respond respond = answer_on_main(std::move(reply));
    try {
        (*facility)(CallOrigin { label }, args, respond);
    } catch (std::exception const& error) {
        respond(std::unexpected(std::string(error.what())));
    }
}

} // namespace cantora
