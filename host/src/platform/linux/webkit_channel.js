// WebKitGTK's channel: the script-message handler "cantora", registered with reply, whose postMessage
// answers a promise of the host's reply text.
(function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.cantora;
  return handler ? function (text) { return handler.postMessage(text); } : null;
})()
