// Installable and playable offline once served: the manifest is made here, so that the one file
// holds it with its icons, and sw.js beside the page keeps a copy of the site.
// A maskable icon keeps its text in the middle 80 %, which every mask leaves whole.
function icon(size, maskable = false) {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size;
  const draw = canvas.getContext('2d');
  draw.fillStyle = '#000';
  draw.fillRect(0, 0, size, size);
  draw.fillStyle = '#fc0';
  draw.font = `bold ${Math.round(size * (maskable ? 0.3 : 0.4))}px monospace`;
  draw.textAlign = 'center';
  draw.textBaseline = 'middle';
  draw.fillText('1+2', size / 2, size / 2);
  return canvas.toDataURL('image/png');
}

export function install() {
  const manifest = {
    name: 'quarfel',
    short_name: 'quarfel',
    description: 'Sums and differences against the clock',
    start_url: location.origin + location.pathname,
    scope: new URL('./', location.href).href,
    display: 'standalone',
    background_color: '#000000',
    theme_color: '#000000',
    icons: [
      ...[192, 512].map((size) => ({
        src: icon(size),
        sizes: `${size}x${size}`,
        type: 'image/png',
      })),
      { src: icon(512, true), sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  };
  const link = document.createElement('link');
  link.rel = 'manifest';
  link.href = 'data:application/manifest+json,' + encodeURIComponent(JSON.stringify(manifest));
  document.head.append(link);
  navigator.serviceWorker?.register('sw.js').then(
    () => {
      document.getElementById('offline').hidden = false;
    },
    () => {},
  ); // served without it: online only
}
