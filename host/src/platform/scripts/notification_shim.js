// Replaces the page's Notification interface with one backed by the host's notification service.
(() => {
    'use strict';
    const invoke = (cmd, args) => window.__HALVEX_HOST__.invoke(cmd, args);
    let permission = 'default';

    class HostNotification {
        constructor(title, options = {}) {
            this.title = String(title);
            this.options = Object.freeze({ ...options, title: this.title });
            invoke('plugin:notification|notify', { options: this.options })
                .catch((error) => console.error(`notification failed: ${error.message}`));
        }

        static async requestPermission() {
            const answer = await invoke('plugin:notification|request_permission');
            permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
            return answer;
        }
    }

    Object.defineProperty(HostNotification, 'permission', {
        get: () => permission,
        set: () => {
            throw new Error('Readonly property');
        },
    });

    Object.defineProperty(window, 'Notification', { value: HostNotification, writable: true, configurable: true });

    invoke('plugin:notification|is_permission_granted').then(
        (granted) => {
            if (granted === true) permission = 'granted';
            else if (granted === false) permission = 'denied';
            else permission = 'default';
        },
        (error) => console.error(`notification permission unknown: ${error.message}`),
    );
})();
