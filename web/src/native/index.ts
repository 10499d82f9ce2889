export {
  isDesktopApp,
  isLegacyAndroid,
  invokeNative,
  uploadDrop,
  captureScreenshot,
  openUrl,
  setWindowTitle,
  pingBackend,
  listenNativeFileDrop,
  makeId,
  toDropItem,
} from './nativeBridge';
export type { PingResult, ScreenshotResult, UnsubscribeFn, UploadItem } from './nativeBridge';
export { matchesOpenPattern, isWebAddress, openRefusedText } from './openPattern';
