// Invoke entry of the host bridge, placed on the page's window before any page script runs.
// Calls travel to the isolated bridge world as DOM events carrying JSON text; the world stamps
// them with the frame's origin and forwards them to the host. Bytes travel as
// {"__bytes__": "<base64>"} in both directions.
(() => {
    'use strict';
    if (window.__HALVEX_HOST__) return;

    const CALL_EVENT = 'halvex-host:call';
    const REPLY_EVENT = 'halvex-host:reply';
    const pendingCalls = new Map();
    let nextCallId = 1;

    // The bridge world's script may start after this one: calls wait until it announces itself.
    let relayReady = false;
    const waitingCalls = [];
    const sendCall = (detail) => document.dispatchEvent(new CustomEvent(CALL_EVENT, { detail }));
    document.addEventListener('halvex-host:ready', () => {
        if (relayReady) return;
        relayReady = true;
        for (const detail of waitingCalls.splice(0)) sendCall(detail);
    });

    const encodeBytes = (_key, value) =>
        value instanceof Uint8Array ? { __bytes__: value.toBase64() } : value;

    const decodeBytes = (_key, value) =>
        value !== null && typeof value === 'object' && typeof value.__bytes__ === 'string'
            ? Uint8Array.fromBase64(value.__bytes__)
            : value;

    document.addEventListener(REPLY_EVENT, (event) => {
        const detail = event.detail;
        if (typeof detail !== 'string') return;
        const separator = detail.indexOf(':');
        const id = Number(detail.slice(0, separator));
        const call = pendingCalls.get(id);
        if (call === undefined) return;
        pendingCalls.delete(id);
        let reply;
        try {
            reply = JSON.parse(detail.slice(separator + 1), decodeBytes);
        } catch (error) {
            call.reject(new Error(`malformed reply from the host: ${error.message}`));
            return;
        }
        if (reply.ok) call.resolve(reply.value);
        else call.reject(new Error(reply.error));
    });

    function invoke(cmd, args = {}, _options = undefined) {
        return new Promise((resolve, reject) => {
            const payload = JSON.stringify({ cmd: String(cmd), args: args ?? {} }, encodeBytes);
            const id = nextCallId++;
            pendingCalls.set(id, { resolve, reject });
            if (relayReady) sendCall(`${id}:${payload}`);
            else waitingCalls.push(`${id}:${payload}`);
        });
    }

    // The internal object page-side bindings call to remove event listeners. The host delivers no
    // events to pages, so no binding ever holds a listener and there is nothing to remove.
    const internals = Object.freeze({ unregisterListener(_event, _id) {} });

    Object.defineProperty(window, '__HALVEX_HOST__', { value: Object.freeze({ invoke }) });
    Object.defineProperty(window, '__HALVEX_HOST_INTERNALS__', { value: internals });
    document.dispatchEvent(new CustomEvent('halvex-host:hello'));
})();
