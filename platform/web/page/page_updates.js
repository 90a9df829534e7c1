// A new build of the page: offered to the player, never forced on a page that is open.

import { element } from './page_state.js';

const UPDATE_MESSAGE = 'take-over'; // to a waiting service worker: the player wants it now

// --- a new build: the page keeps its own until the player takes the offered reload ---
// The new build's worker waits while a page of this build is open; asked, it takes over only
// when this page is the last of the old build, and the page then reloads as the new build.
export function offerUpdates(registration) {
  const offer = (worker) => {
    if (!navigator.serviceWorker.controller) return; // a first visit has nothing to replace
    element('update').hidden = false;
    element('update-reload').onclick = () => {
      const reply = new MessageChannel();
      reply.port1.onmessage = () => {
        element('update-text').textContent =
          'A new version of Vellanor is ready: close its other pages, then reload.';
      };
      navigator.serviceWorker.addEventListener('controllerchange',
        () => window.location.reload());
      worker.postMessage(UPDATE_MESSAGE, [reply.port2]);
    };
  };
  const watch = (worker) => {
    if (!worker) return;
    const installed = () => {
      if (worker.state === 'installed') offer(worker);
    };
    worker.addEventListener('statechange', installed);
    installed();
  };
  if (registration.waiting) offer(registration.waiting);
  watch(registration.installing);
  registration.addEventListener('updatefound', () => watch(registration.installing));
}
