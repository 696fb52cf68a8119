// Opens links with target "_blank" to web, mail and telephone addresses in the system's default
// handler instead of the web view. When the host refuses or fails to open one, the window receives
// the event "halvex:open-failed" with { address, reason }.
(() => {
    'use strict';
    const EXTERNAL_PREFIXES = ['http://', 'https://', 'mailto:', 'tel:'];

    function openExternally(event) {
        const start = event.target instanceof Element ? event.target : event.target?.parentElement;
        const anchor = start?.closest('a');
        if (!anchor) return;
        const href = anchor.href;
        if (!href || !EXTERNAL_PREFIXES.some((prefix) => href.startsWith(prefix))) return;
        if (anchor.target !== '_blank') return;
        event.preventDefault();
        window.__HALVEX_HOST__.invoke('plugin:shell|open', { path: href }).catch((error) => {
            console.error(`opening ${href} failed: ${error.message}`);
            // The page tells the user; the click itself gives no sign of the failure.
            window.dispatchEvent(new CustomEvent('halvex:open-failed', { detail: { address: href, reason: error.message } }));
        });
    }

    function install() {
        document.body.addEventListener('click', openExternally);
    }

    if (document.readyState === 'interactive' || document.readyState === 'complete') install();
    else document.addEventListener('DOMContentLoaded', install);
})();
