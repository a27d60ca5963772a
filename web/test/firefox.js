// Debian's Firefox ESR, driven by puppeteer-core over WebDriver BiDi: headless, so it needs no
// display (and runs as root as well), with a profile made fresh for each launch and removed when
// the browser closes, and nothing that reaches for the network on its own: this machine's
// network is closed, and a page's test must not wait on a service that is not there.

export const FIREFOX = process.env.TIRVO_FIREFOX || '/usr/bin/firefox-esr';

// An address where nothing listens: a request there fails at once, with no name to look up.
const NOWHERE = 'http://127.0.0.1:9/';

// What the profile needs beyond puppeteer's own preferences, which already turn off updates,
// safe browsing, the health report and the new tab page's feeds.
export const PREFERENCES = {
  // Puppeteer points Firefox's services at dummy.test, which never resolves but is still asked
  // of the DNS server, about once a second (remote settings, above all); these go nowhere.
  'services.settings.server': NOWHERE,
  'datareporting.healthreport.documentServerURI': NOWHERE,
  'extensions.webservice.discoverURL': NOWHERE,
  'network.sntp.pools': '127.0.0.1',
  // A rider's Firefox gives each file its own origin; puppeteer's profile turns that off, and a
  // page from disk that read a second file would then pass here and fail for the rider.
  'security.fileuri.strict_origin_policy': true,
};

// Starts Firefox through `puppeteer` (puppeteer-core's module). `prefs` are added to the ones
// above; other options go to puppeteer.launch as they are.
export function launchFirefox({ puppeteer, prefs = {}, env = process.env, ...options }) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    extraPrefsFirefox: { ...PREFERENCES, ...prefs },
    // Firefox's remote settings keep to the server given above only when this is set; without
    // it they ask firefox.settings.services.mozilla.com.
    env: { ...env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' },
    ...options,
  });
}

// Firefox's default font sizes as preferences, in px: `standard` for the proportional font, `fixed`
// for the monospace one, as a rider sets them in its settings.
export const fontSizePreferences = ({ standard, fixed }) => ({
  'font.size.variable.x-western': standard,
  'font.size.monospace.x-western': fixed,
});
