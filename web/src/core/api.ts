/** The REST client of the Halvex API and the settings store kept by it. */
export { API_URL } from './settings'
export { ApiError } from './api-error'
export { getAuthHeader, clearAuthCache } from './auth-header'
export { apiRequest, apiGet, apiPost, apiPut, apiDelete } from './rest-client'
export { settingsList, settingsUpsert, parseSettingValue, getSetting, setSetting } from './settings-store'
