export {
  useAppStore,
  createAppStore,
  initialTheme,
  initialLocale,
  initialBackendUrl,
  backendUrlKey,
  themeKey,
  localeKey,
} from './appStore';
export type { AppStore } from './appStore';
export * from './types';
export { emptyBrowserQaFields } from './drafts';
export type { BrowserQaFields, ComposerDraft, SendInFlight } from './drafts';
export { useTexts, useLocale, splitBilingualLabel, pickText, textFor } from './text';
export type { BilingualText, TextOf } from './text';
export {
  toast,
  registerToast,
  useToast,
  useToastRegistration,
  ToastProvider,
  ToastContext,
  toastLifetimeMs,
  makeToastId,
} from './toast';
export type { Toast, ToastApi, ToastTone } from './toast';
export { installTypedAhead, holdTypedAhead, takeTypedAhead, refuseTypedAhead, dropTypedAhead } from './typedAhead';
export { announce, announceEvent, ScreenReaderAnnouncer } from './announce';
export * from './texts';
