// Runs in the bridge's isolated script world of every frame. Page code cannot reach the host's
// message handler; it asks this script through a DOM event, and this script adds what the page
// cannot forge: the frame's own origin and whether it is the top frame. The host refuses calls
// from any other origin or frame.
(() => {
    'use strict';
    const handler = window.webkit.messageHandlers.halvexBridge;

    function answer(id, replyJson) {
        document.dispatchEvent(new CustomEvent('halvex-host:reply', { detail: `${id}:${replyJson}` }));
    }

    document.addEventListener('halvex-host:call', (event) => {
        const detail = event.detail;
        if (typeof detail !== 'string') return;
        const separator = detail.indexOf(':');
        if (separator <= 0) return;
        const id = detail.slice(0, separator);
        const message = {
            origin: String(self.origin),
            topFrame: window.top === window,
            call: detail.slice(separator + 1),
        };
        handler.postMessage(message).then(
            (replyJson) => answer(id, replyJson),
            (error) => answer(id, JSON.stringify({ ok: false, error: String(error?.message ?? error) })),
        );
    });

    // Tells the invoke entry that calls can flow, whichever of the two scripts started first.
    const announce = () => document.dispatchEvent(new CustomEvent('halvex-host:ready'));
    document.addEventListener('halvex-host:hello', announce);
    announce();
})();
