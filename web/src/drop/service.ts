// The one place the drop views reach the service facade and the native bridge.
export { backendApi } from '../api/backendApi';
export { captureScreenshot, listenNativeFileDrop, makeId, toDropItem, uploadDrop } from '../native';
