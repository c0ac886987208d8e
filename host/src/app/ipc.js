// window.__CANTORA_IPC__: the document's one door to the host. Injected at document start, before any
// page script, into the application's own pages only. The host fills in the window's label and the
// backend's name for itself (JSON strings), and the backend's channel: an expression giving a function that
// posts one message text and answers a promise of the reply text, or null when the web view offers none.
(function () {
  'use strict';
  if (window.__CANTORA_IPC__) return;

  var label = __CANTORA_LABEL__;
  var runtime = __CANTORA_RUNTIME__;
  var post = __CANTORA_CHANNEL__;
  var listeners = new Map(); // id -> { event, handler }

  function invoke(name, args) {
    var message;
    try {
      message = JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject('invalid args for command `' + name + '`: ' + String(error && error.message || error));
    }
    if (!post) return Promise.reject(name + ': the host channel is missing');
    return post(message).then(function (replyText) {
      var reply = JSON.parse(replyText);
      if (Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
      return reply.ok;
    });
  }

  function listen(event, handler) {
    return invoke('event.listen', { event: event }).then(function (id) {
      listeners.set(id, { event: event, handler: handler });
      return id;
    });
  }

  function unlisten(id) {
    listeners.delete(id);
    return invoke('event.unlisten', { id: id }).then(function () {});
  }

  function emit(event, payload, targetLabel) {
    var call = targetLabel === undefined || targetLabel === null
      ? invoke('event.emit', { event: event, payload: payload === undefined ? null : payload })
      : invoke('event.emit_to', { target: String(targetLabel), event: event, payload: payload === undefined ? null : payload });
    return call.then(function () {});
  }

  // Called by the host with the event name and its payload; each handler runs on its own so one that
  // throws does not keep the others from the event.
  function dispatch(event, payload) {
    listeners.forEach(function (entry) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, payload: payload });
      } catch (error) {
        setTimeout(function () { throw error; });
      }
    });
  }

  Object.defineProperty(window, '__CANTORA_IPC__', {
    value: Object.freeze({ label: label, runtime: runtime, invoke: invoke, listen: listen, unlisten: unlisten, emit: emit, dispatch: dispatch }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
