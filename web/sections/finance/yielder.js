// Lets the page's other work in between slices of a long export, about every 15 ms. A message
// to itself yields without the clamping that nested timers get.
export function yielder() {
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => waiting.shift()?.();
  let since = performance.now();
  return {
    pause() {
      if (performance.now() - since < 15) return Promise.resolve();
      return new Promise((resolve) => {
        waiting.push(() => {
          since = performance.now();
          resolve();
        });
        channel.port2.postMessage(0);
      });
    },
    close() {
      channel.port1.close();
      channel.port2.close();
    },
  };
}
